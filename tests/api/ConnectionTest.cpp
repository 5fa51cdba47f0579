// Connection objects against two stand-ins at once: each connection's
// proxies reach its own server with its own credentials, time-outs and
// trace, whatever the default target and the other connection do.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "api/Connection.h"
#include "api/soap/Errors.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestDirectory.h"
#include "tests/support/TestHttpServer.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

TServerTarget targetOf(const SimProcess& sim) {
  return TServerTarget{.scheme = "http", .host = sim.host(), .port = sim.port()};
}

std::size_t objectCount(const TConnection& connection) {
  return connection.Kernel()->GetObjectManager()->GetObjectList().size();
}

// Records the operations a trace sink was handed.
struct TraceLog {
  std::mutex mutex;
  std::vector<std::string> operations;

  TTraceSink sink() {
    return [this](TTraceRecord&& record) {
      const std::lock_guard lock(mutex);
      operations.push_back(record.service + "." + record.operation);
    };
  }
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex);
    return operations;
  }
};

}  // namespace

TEST(Connection, ProxiesTakeTheirEndpointFromTheConnectionNotTheDefaultTarget) {
  ServerHost = "localhost";
  ServerPort = kDefaultSoapPort;
  const TConnection other(TServerTarget{.scheme = "https", .host = "::1", .port = 8443});
  const std::shared_ptr<IIPSKernel> kernel = other.Kernel();
  ServerHost = "elsewhere";
  const auto module = other.CreateServiceProxy("IIPSQuillfern", 7);

  EXPECT_EQ(ProxyOf(*kernel->GetScriptEngine())->URL(), "https://[::1]:8443/soap/IIPSScriptEngine");
  EXPECT_EQ(module->URL(), "https://[::1]:8443/soap/IIPSQuillfern");
  ASSERT_NE(module->InstanceHeader(), nullptr);
  EXPECT_EQ(module->InstanceHeader()->ID, 7);
  EXPECT_EQ(DefaultConnection().EndpointURL("IIPSSimpleKernel"),
            "http://elsewhere:" + std::to_string(kDefaultSoapPort) + "/soap/IIPSSimpleKernel");
}

TEST(Connection, TwoServersAnswerSideBySideEachThroughItsOwnConnection) {
  // Object trees of different sizes tell the servers apart.
  SimProcess small;
  SimProcess large({"--objects", "300"});
  const TConnection first(targetOf(small));
  const TConnection second(targetOf(large));
  const std::size_t smallCount = objectCount(first);
  ASSERT_LT(smallCount, 300u);

  // Both at once, from two threads, several times over.
  for (int round = 0; round < 5; ++round) {
    auto a = std::async(std::launch::async, [&] { return objectCount(first); });
    auto b = std::async(std::launch::async, [&] { return objectCount(second); });
    EXPECT_EQ(a.get(), smallCount);
    EXPECT_EQ(b.get(), 300u);
  }
}

TEST(Connection, CredentialsBelongToTheirConnectionEvenForTheSameServer) {
  const TestDirectory directory("connection");
  const std::string passwordFile = (directory.path() / "password").string();
  std::ofstream(passwordFile) << "Amber-Finch-4410\n";
  SimProcess sim({"--user", "operator", "--password-file", passwordFile});

  const TConnection with(targetOf(sim));
  with.Access().SetCredentials(TCredentials{"operator", "Amber-Finch-4410"});
  const TConnection without(targetOf(sim));

  EXPECT_GT(with.Kernel()->GetSimpleKernel()->GetKernelVersion(), 0);
  EXPECT_THROW(without.Kernel()->GetSimpleKernel()->GetKernelVersion(), EAuthenticationRequired);
  // Nor does the default connection to that server borrow them.
  SetServerTarget(targetOf(sim));
  EXPECT_THROW(TIPSKernel().GetSimpleKernel()->GetKernelVersion(), EAuthenticationRequired);
}

TEST(Connection, EachConnectionTracesItsOwnExchangesOnly) {
  SimProcess one;
  SimProcess two;
  const TConnection first(targetOf(one));
  const TConnection second(targetOf(two));
  TraceLog firstLog;
  TraceLog processLog;
  // A proxy made before the sink is set is traced too.
  const std::shared_ptr<IIPSKernel> kernel = first.Kernel();
  first.SetTraceSink(firstLog.sink());

  kernel->GetSimpleKernel()->GetKernelVersion();
  second.Kernel()->GetObjectManager()->GetObjectList();
  EXPECT_EQ(firstLog.taken(), std::vector<std::string>{"IIPSSimpleKernel.GetKernelVersion"});

  // With the process's sink on as well, each gets the exchange.
  SetTraceSink(processLog.sink());
  kernel->GetObjectManager()->GetObjectList();
  second.Kernel()->GetSimpleKernel()->GetKernelVersion();
  SetTraceSink({});
  EXPECT_EQ(firstLog.taken(), (std::vector<std::string>{"IIPSSimpleKernel.GetKernelVersion",
                                                        "IIPSObjectManager.GetObjectList"}));
  EXPECT_EQ(processLog.taken(), (std::vector<std::string>{"IIPSObjectManager.GetObjectList",
                                                          "IIPSSimpleKernel.GetKernelVersion"}));

  first.SetTraceSink({});
  kernel->GetSimpleKernel()->GetKernelVersion();
  EXPECT_EQ(firstLog.taken().size(), 2u);
}

TEST(Connection, TimeOutsReachEveryProxyOfTheConnection) {
  TestHttpServer silent;
  silent.Enqueue({.kind = TestHttpServer::Reply::Kind::Stall});
  silent.Start();
  TConnection connection(
      TServerTarget{.scheme = "http", .host = "127.0.0.1", .port = silent.Port()});
  connection.SetTimeouts({.call = std::chrono::milliseconds(300)});

  // The error names the time-out that ended the call: the connection's, not
  // the default of two minutes.
  try {
    connection.Kernel()->GetSimpleKernel()->GetKernelVersion();
    FAIL() << "a server that never answers gave an answer";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_NE(std::string(e.what()).find("No complete answer within 0.3 s"), std::string::npos)
        << e.what();
  }
}
