// Clients that send a request's body slowly: many of them at once do not keep
// an ordinary call out, and none holds its connection past the body deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/CurlCall.h"
#include "tests/sim/RawHttp.h"
#include "tests/sim/SoapCall.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WaitFor.h"

using namespace pelvane::test;
using namespace std::chrono_literals;

namespace {

// A loopback connection that has sent a request's head announcing a large
// body, and then sends that body a byte at a time.
class Dripper : public RawConnection {
 public:
  explicit Dripper(int port) : RawConnection(port) {
    send(
        "POST /soap/IIPSSimpleKernel HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "SOAPAction: \"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\"\r\n"
        "Content-Type: text/xml\r\nContent-Length: 10000000\r\n\r\n<");
  }

  // One more byte of the body; false once the server has closed.
  bool drip() { return trySend("x"); }
};

std::string kernelVersionCall() {
  return "<NS1:GetKernelVersion xmlns:NS1=\"urn:UIPSTypes-IIPSSimpleKernel\"/>";
}

// Threads of a stand-in whose connections wait in the header gate: the
// floor of idle workers, the server's own, and the workers that accepting
// a burst of connections woke for a moment (more under the sanitizers); far
// below one per connection, which the cap of 512 workers would allow.
constexpr std::size_t kFewThreads = 128;

std::size_t threadsOf(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  return std::size_t(std::distance(std::filesystem::directory_iterator(tasks), {}));
}

TEST(SimSlowBody, ManySlowClientsLeaveOrdinaryCallsServed) {
  SimProcess sim;
  constexpr int kSlowClients = 100;
  std::vector<std::unique_ptr<Dripper>> slow;
  for (int i = 0; i < kSlowClients; ++i) slow.push_back(std::make_unique<Dripper>(sim.port()));
  // They drip for the whole test, a byte each every 100 ms, at most 20 s.
  std::jthread dripping([&](std::stop_token stop) {
    for (int round = 0; round < 200 && !stop.stop_requested(); ++round) {
      for (auto& d : slow) d->drip();
      std::this_thread::sleep_for(100ms);
    }
  });
  // The server has taken up every slow connection: a thread each.
  ASSERT_TRUE(WaitFor([&] { return threadsOf(sim.pid()) > kSlowClients; }));

  SoapClient client(sim);
  const auto start = std::chrono::steady_clock::now();
  const Answer a = client.call("IIPSSimpleKernel", "GetKernelVersion", kernelVersionCall());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  RecordProperty("answerMs", std::to_string(took.count()));
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_STREQ(a.value().text().get(), "410");
  dripping.request_stop();
}

TEST(SimSlowBody, ABodyPastTheDeadlineIsAnsweredAndTheConnectionClosed) {
  SimProcess sim({"--body-deadline", "1"});
  Dripper slow(sim.port());
  std::jthread dripping([&](std::stop_token stop) {
    for (int round = 0; round < 100 && !stop.stop_requested() && slow.drip(); ++round)
      std::this_thread::sleep_for(100ms);
  });
  const std::string answer = slow.receiveFor(10s);
  dripping.request_stop();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with("The request body did not arrive within 1000 ms\n")) << answer;
}

TEST(SimSlowBody, ABodyAnnouncedTooLargeIsRefusedAtOnce) {
  SimProcess sim;
  RawConnection connection(sim.port());
  connection.send(
      "POST /soap/IIPSSimpleKernel HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Length: 1000000000000\r\n\r\n");
  const std::string answer = connection.receiveFor(10s);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer;
  EXPECT_TRUE(answer.ends_with("The request body is larger than 67108864 bytes\n")) << answer;
}

}  // namespace

namespace {

const std::string kHead = "POST /soap/IIPSSimpleKernel HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// Over plain http and over https, where the gate carries the handshake too.
class SimSlowHeaders : public testing::TestWithParam<RawConnection::Over> {
 protected:
  bool tls() const { return GetParam() == RawConnection::Over::Tls; }

  std::vector<std::string> args(std::vector<std::string> args = {}) const {
    if (tls())
      args.insert(args.end(), {"--tls-cert", certificates_.server().certificate.string(),
                               "--tls-key", certificates_.server().key.string()});
    return args;
  }

  CurlAnswer kernelVersion(const SimProcess& sim) const {
    CurlRequest request = KernelVersionCall(sim);
    request.caFile = certificates_.caCertificate().string();
    return CurlCall(request);
  }

  const TestCertificates certificates_;
};

TEST_P(SimSlowHeaders, ClientsSendingHeadersSlowlyHoldNoThread) {
  SimProcess sim(args());
  // More than the workers there may be.
  constexpr std::size_t kTricklers = 600;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (std::size_t i = 0; i < kTricklers; ++i) {
    slow.push_back(std::make_unique<RawConnection>(sim.port(), GetParam()));
    slow.back()->send(kHead.substr(0, 1));
  }
  for (std::size_t sent = 1; sent < 4; ++sent)
    for (auto& s : slow) s->send(kHead.substr(sent, 1));

  const auto start = std::chrono::steady_clock::now();
  const CurlAnswer a = kernelVersion(sim);
  RecordProperty("answerMs", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()));
  ASSERT_EQ(a.code, 0) << a.error;
  EXPECT_EQ(a.status, 200) << a.body;
  EXPECT_NE(a.body.find(">410<"), std::string::npos) << a.body;
  EXPECT_LT(threadsOf(sim.pid()), kFewThreads);
}

TEST_P(SimSlowHeaders, HeadersTooLargeOrTooLateAreAnsweredAndTheConnectionClosed) {
  struct Case {
    const char* name;
    std::size_t fillerLines;  // of a kilobyte each
    const char* status;
    const char* text;
  } cases[] = {
      {"too large", 100, "HTTP/1.1 431 ",
       "The request line and headers are larger than 65536 bytes\n"},
      {"too late", 1, "HTTP/1.1 408 ",
       "The request line and headers did not arrive within 1000 ms\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(args({"--header-deadline", "1"}));
    RawConnection connection(sim.port(), GetParam());
    connection.send(kHead);
    const std::string filler = "X-Filler: " + std::string(1000, 'a') + "\r\n";
    for (std::size_t i = 0; i < c.fillerLines && connection.trySend(filler); ++i) {
    }
    const std::string answer = connection.receiveFor(10s);
    EXPECT_TRUE(answer.starts_with(c.status)) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer.substr(0, 200);
    EXPECT_TRUE(answer.ends_with(c.text)) << answer.substr(0, 300);
  }
}

// Clients that open the https port and never finish their handshake wait in
// the gate, as clients that send no request do, and hold no thread.
TEST(SimSlowHandshake, ConnectionsThatNeverShakeHandsHoldNoThread) {
  const TestCertificates certificates;
  SimProcess sim({"--tls-cert", certificates.server().certificate.string(), "--tls-key",
                  certificates.server().key.string()});
  constexpr std::size_t kStalled = 600;
  std::vector<std::unique_ptr<RawConnection>> stalled;
  for (std::size_t i = 0; i < kStalled; ++i) {
    stalled.push_back(std::make_unique<RawConnection>(sim.port()));
    stalled.back()->send(std::string("\x16\x03\x01", 3));  // the start of a ClientHello
  }
  CurlRequest request = KernelVersionCall(sim);
  request.caFile = certificates.caCertificate().string();
  const CurlAnswer a = CurlCall(request);
  ASSERT_EQ(a.code, 0) << a.error;
  EXPECT_EQ(a.status, 200) << a.body;
  EXPECT_LT(threadsOf(sim.pid()), kFewThreads);
}

INSTANTIATE_TEST_SUITE_P(Over, SimSlowHeaders,
                         testing::Values(RawConnection::Over::Tcp, RawConnection::Over::Tls),
                         [](const testing::TestParamInfo<RawConnection::Over>& info) {
                           return info.param == RawConnection::Over::Tls ? "Https" : "Http";
                         });

}  // namespace
