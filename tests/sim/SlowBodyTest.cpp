// Clients that send a request's body slowly: many of them at once do not keep
// an ordinary call out, and none holds its connection past the body deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/RawHttp.h"
#include "tests/sim/SoapCall.h"
#include "tests/support/SimProcess.h"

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
  // Time for the server to take up every slow connection.
  std::this_thread::sleep_for(1s);

  SoapClient client(sim);
  const auto start = std::chrono::steady_clock::now();
  const Answer a = client.call("IIPSSimpleKernel", "GetKernelVersion", kernelVersionCall());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  RecordProperty("answerMs", std::to_string(took.count()));
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_STREQ(a.value().text().get(), "410");
  EXPECT_LT(took, 2s) << took.count() << " ms";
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
