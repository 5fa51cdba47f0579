// Reading a server's certificate for the trust dialog ends with its call.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "api/soap/CallAbort.h"
#include "api/soap/Certificate.h"
#include "api/soap/Errors.h"

namespace pelvane {
namespace {

// A port that takes connections into its queue and never answers, as a
// stalled server does during the handshake.
class SilentPort {
 public:
  SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST(CertificateProbe, EndsWhenItsCallIsAborted) {
  const SilentPort silent;
  TCallAbort abort;
  abort.Abort();
  const TCallAbort::Scope scope(abort);
  const TServerTarget target{.scheme = "https", .host = "127.0.0.1", .port = silent.Port()};
  // Without the abort this would wait out the hour.
  EXPECT_THROW(ProbeCertificate(target, std::chrono::hours(1)), EAbort);
}

TEST(CertificateProbe, ANonTlsPeerIsAnErrorNotACertificate) {
  const SilentPort silent;
  const TServerTarget target{.scheme = "https", .host = "127.0.0.1", .port = silent.Port()};
  EXPECT_THROW(ProbeCertificate(target, std::chrono::milliseconds(200)), ESOAPHTTPException);
}

}  // namespace
}  // namespace pelvane
