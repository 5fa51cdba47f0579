/*
 * Implements the discovery socket on Linux. Open binds with SO_REUSEADDR, creates an eventfd and
 * starts Listen on its own thread. Listen polls both descriptors and passes each datagram to
 * Deliver. Deliver either calls the handler at once or posts it to the owner's thread and blocks
 * until that task marks its ticket done. Stop sets the shared stopping flag, wakes the poll and
 * any waiting Deliver, and joins the thread. Queued tasks hold HandOver by shared_ptr, so it
 * outlives the socket.
 */
#include "discovery/DiscoverySocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "discovery/SearchTargets.h"

namespace pelvane {

namespace {

constexpr std::string_view kSearchRequest = "IPSSOAP:FND:";
// The poll timeout makes the listener recheck the stopping flag at least once a second, even
// without a wake.
constexpr int kWaitSliceMs = 1000;

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void setOption(int fd, int option, int value, const char* what) {
  if (setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) != 0) throwErrno(what);
}

sockaddr_in ipv4(const std::string& address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  // Any text that is not a dotted IPv4 address throws invalid_argument before anything is sent.
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "discovery address " + address);
  return sa;
}

}  // namespace

void DiscoveryBeforeBind(int fd) {
  setOption(fd, SO_REUSEADDR, 1, "SO_REUSEADDR");
}

DiscoverySocket::DiscoverySocket(ReadHandler onRead, Post post, uint16_t port,
                                 std::string broadcastAddress)
    : onRead_(std::move(onRead)),
      post_(std::move(post)),
      port_(port),
      broadcastAddress_(std::move(broadcastAddress)) {}

DiscoverySocket::~DiscoverySocket() {
  Stop();
}

void DiscoverySocket::Open() {
  const sockaddr_in local = ipv4("0.0.0.0", port_);
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throwErrno("socket");
  // The eventfd result is checked inside the try, so a failure there also closes the socket.
  const int wakeFd = eventfd(0, EFD_CLOEXEC);
  try {
    if (wakeFd < 0) throwErrno("eventfd");
    DiscoveryBeforeBind(fd);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) throwErrno("bind");
  } catch (...) {
    close(fd);
    if (wakeFd >= 0) close(wakeFd);
    throw;
  }
  // The members are set only after bind succeeds, so a failed Open leaves IsOpen false and the
  // next Search tries again.
  fd_ = fd;
  wakeFd_ = wakeFd;
  state_ = std::make_shared<HandOver>();
  listener_ = std::thread(&DiscoverySocket::Listen, this, state_);
}

void DiscoverySocket::Search() {
  const std::vector<std::string> targets = LocalSearchTargets(broadcastAddress_);
  if (!IsOpen()) Open();
  // Broadcast permission only for the sends.
  setOption(fd_, SO_BROADCAST, 1, "SO_BROADCAST");
  struct BroadcastOff {
    int fd;
    ~BroadcastOff() {
      const int off = 0;
      // This resets broadcast even when SendToEach throws; a failure here is ignored.
      setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    }
  } broadcastOff{fd_};
  SendToEach(targets, [this](const std::string& address) {
    const sockaddr_in target = ipv4(address, port_);
    const ssize_t sent = sendto(fd_, kSearchRequest.data(), kSearchRequest.size(), 0,
                                reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // Returns 0 or an errno code, which is what SendToEach expects.
    return sent == static_cast<ssize_t>(kSearchRequest.size()) ? 0 : errno;
  });
}

void DiscoverySocket::Stop() {
  // With no listener running there is nothing to stop, so a second Stop, or the destructor after
  // Stop, does nothing.
  if (!listener_.joinable()) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  // This wakes a Deliver waiting for its ticket, so the join below cannot block on a task that
  // will now never run.
  state_->handled.notify_all();
  const uint64_t one = 1;
  // The eventfd write makes poll return at once, without waiting out the one-second slice.
  [[maybe_unused]] const ssize_t woken = write(wakeFd_, &one, sizeof one);
  listener_.join();
  // The descriptors are closed only after the join, so the listener never polls or reads a closed
  // descriptor.
  close(fd_);
  close(wakeFd_);
  fd_ = wakeFd_ = -1;
  state_.reset();
}

void DiscoverySocket::Listen(std::shared_ptr<HandOver> state) {
  char buffer[kMaxDatagram];
  for (;;) {
    {
      std::lock_guard lock(state->mutex);
      if (state->stopping) return;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // A timeout, an error or a wake-only return goes back to the loop's start, where the stopping
    // flag is checked.
    if (poll(fds, 2, kWaitSliceMs) <= 0 || !(fds[0].revents & POLLIN)) continue;

    sockaddr_in from{};
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t n = recvmsg(fd_, &msg, 0);
    // A failed read or a datagram longer than the buffer costs only itself.
    if (n < 0 || (msg.msg_flags & MSG_TRUNC)) continue;

    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    Deliver(state, std::string(buffer, static_cast<std::size_t>(n)), address);
  }
}

void DiscoverySocket::Deliver(const std::shared_ptr<HandOver>& state, std::string data,
                              std::string sender) {
  // Without a post function the handler runs right here on the listener thread, and any exception
  // it throws is swallowed.
  if (!post_) {
    try {
      onRead_(data, sender);
    } catch (...) {
      // The datagram is lost; the listener goes on.
    }
    return;
  }
  std::unique_lock lock(state->mutex);
  if (state->stopping) return;
  // Each delivery takes the next ticket. Deliver waits for its own ticket, so at most one task is
  // in flight.
  const uint64_t ticket = ++state->posted;
  lock.unlock();
  post_([this, state, ticket, data = std::move(data), sender = std::move(sender)] {
    {
      // Stop runs on this same thread, so once this check passes the socket
      // and its handler stay alive for the call.
      std::lock_guard guard(state->mutex);
      if (state->stopping) return;
    }
    // Release the listener even when the handler throws.
    struct Release {
      HandOver& state;
      uint64_t ticket;
      ~Release() {
        {
          std::lock_guard guard(state.mutex);
          state.done = ticket;
        }
        state.handled.notify_all();
      }
    } releaseListener{*state, ticket};
    onRead_(data, sender);
  });
  lock.lock();
  // Returns once this task has run, or once Stop has cancelled it. This keeps datagrams in arrival
  // order.
  state->handled.wait(lock, [&] { return state->stopping || state->done == ticket; });
}

}  // namespace pelvane
