// Authentication demands as the transport meets them: told apart from other
// status errors, with the realm the user is shown, and answered with the
// credentials of the server's access once they are set.
#include <gtest/gtest.h>

#include <string>

#include "api/ServerAccess.h"
#include "api/soap/Errors.h"
#include "api/soap/Transport.h"
#include "tests/support/TestHttpServer.h"

namespace pelvane {
namespace {

using test::TestHttpServer;
using Reply = TestHttpServer::Reply;

const std::string kKernelAction = "urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion";

Reply Demand(int status = 401) {
  const char* header = status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate";
  return {.status = status,
          .reason = status == 407 ? "Proxy Authentication Required" : "Unauthorized",
          .headers = {{"Content-Type", "text/xml"}, {header, "Basic realm=\"Kernel Room\""}},
          .body = "<denied/>"};
}

struct DemandSetup {
  TestHttpServer server;
  std::shared_ptr<TServerAccess> access;
  THTTPTransport transport;

  DemandSetup() {
    server.Start();
    access =
        std::make_shared<TServerAccess>(TServerTarget{.host = "127.0.0.1", .port = server.Port()});
    transport.SetURL(server.URL("/soap/IIPSSimpleKernel"));
    transport.SetAccess(access);
  }

  EAuthenticationRequired Demanded() {
    try {
      transport.PostRequest(kKernelAction, "<request/>");
    } catch (const EAuthenticationRequired& e) {
      return e;
    }
    ADD_FAILURE() << "no authentication demand was reported";
    return EAuthenticationRequired("", 0, "", false);
  }
};

TEST(TransportAuthentication, ADemandWithoutCredentialsAsksWithItsRealm) {
  for (int status : {401, 407}) {
    DemandSetup s;
    s.server.Enqueue(Demand(status));
    const EAuthenticationRequired e = s.Demanded();
    EXPECT_EQ(e.StatusCode, status);
    EXPECT_EQ(e.ByProxy(), status == 407);
    EXPECT_EQ(e.Realm, "Kernel Room");
    EXPECT_FALSE(e.Refused);
    EXPECT_NE(std::string(e.what()).find("(" + std::to_string(status) + ")"), std::string::npos);
  }
}

TEST(TransportAuthentication, CredentialsSetLaterAnswerTheNextDemand) {
  DemandSetup s;
  s.server.Enqueue(Demand());
  s.Demanded();
  s.access->SetCredentials(TCredentials{"admin", "s3cret"});
  s.server.Enqueue(Demand());
  s.server.Enqueue(Reply{});
  EXPECT_EQ(s.transport.PostRequest(kKernelAction, "<request/>"), "<ok/>");
  const auto requests = s.server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // "admin:s3cret" in base64, and the whole request again with it.
  EXPECT_EQ(requests[2].Header("Authorization"), "Basic YWRtaW46czNjcmV0");
  EXPECT_EQ(requests[2].body, "<request/>");
  EXPECT_FALSE(requests[0].Header("Authorization"));
}

// Once a server has taken the credentials, later calls send them at once
// rather than asking without them first: one request a call, not two.
TEST(TransportAuthentication, LaterCallsDoNotAskFirst) {
  DemandSetup s;
  s.access->SetCredentials(TCredentials{"admin", "s3cret"});
  s.server.Enqueue(Demand());
  for (int call = 0; call < 3; ++call) {
    s.server.Enqueue(Reply{});
    EXPECT_EQ(s.transport.PostRequest(kKernelAction, "<request/>"), "<ok/>");
  }
  const auto requests = s.server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].Header("Authorization"), "Basic YWRtaW46czNjcmV0") << i;
}

TEST(TransportAuthentication, RefusedCredentialsAreToldApart) {
  DemandSetup s;
  s.access->SetCredentials(TCredentials{"admin", "wrong"});
  s.server.Enqueue(Demand());
  s.server.Enqueue(Demand());
  const EAuthenticationRequired e = s.Demanded();
  EXPECT_TRUE(e.Refused);
  EXPECT_EQ(e.StatusCode, 401);
}

TEST(TransportAuthentication, OtherStatusErrorsAreNoDemand) {
  DemandSetup s;
  s.server.Enqueue(Reply{.status = 403, .reason = "Forbidden"});
  try {
    s.transport.PostRequest(kKernelAction, "<request/>");
    FAIL() << "403 passed";
  } catch (const EAuthenticationRequired&) {
    FAIL() << "403 reported as a demand for a password";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.StatusCode, 403);
  }
}

// With a proxy variable set, a call to this machine's loopback still goes
// straight to the server: the request (and a password in it) never reaches
// the proxy.
TEST(TransportProxy, LoopbackIsNeverReachedThroughAProxy) {
  TestHttpServer proxy;
  proxy.Start();
  TestHttpServer server;
  server.Start();
  const std::string port = std::to_string(server.Port());
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy"}) {
    setenv(variable, proxy.URL("").c_str(), 1);
    for (const std::string host : {"127.0.0.1", "localhost", "127.1.2.3", "[::1]"}) {
      SCOPED_TRACE(std::string(variable) + " " + host);
      THTTPTransport transport;
      transport.SetURL("http://" + host + ":" + port + "/soap/IIPSSimpleKernel");
      try {
        transport.PostRequest(kKernelAction, "<Pass>S3cret</Pass>");
      } catch (const ESOAPHTTPException&) {
        // Nothing listens on [::1] or 127.1.2.3 for this server; what counts
        // is that the proxy saw nothing.
      }
    }
    unsetenv(variable);
  }
  EXPECT_TRUE(proxy.Requests().empty());
  EXPECT_GE(server.Requests().size(), 3u);
}

}  // namespace
}  // namespace pelvane
