/*
 * Sends one UDP datagram with sendmsg, adding an IP_PKTINFO control message that names the
 * outgoing interface and the source address, so the kernel uses these in place of its routing
 * choice.
 */
#include "discovery/InterfaceSend.h"

#include <sys/socket.h>

#include <cstring>

namespace pelvane {

bool SendFromInterface(int fd, const sockaddr_in& target, std::string_view data,
                       unsigned interfaceIndex, in_addr source) {
  sockaddr_in to = target;
  iovec payload{const_cast<char*>(data.data()), data.size()};
  // The union aligns the control buffer for cmsghdr, which the CMSG macros need.
  union {
    char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
    cmsghdr align;
  } control{};
  msghdr message{};
  message.msg_name = &to;
  message.msg_namelen = sizeof to;
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  message.msg_control = control.bytes;
  message.msg_controllen = sizeof control.bytes;
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo leave{};
  leave.ipi_ifindex = int(interfaceIndex);
  leave.ipi_spec_dst = source;
  std::memcpy(CMSG_DATA(c), &leave, sizeof leave);
  // A partial or failed send returns false, and errno is left for the caller.
  return sendmsg(fd, &message, 0) == ssize_t(data.size());
}

}  // namespace pelvane
