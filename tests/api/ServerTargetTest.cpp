/*
 * Tests how a server text is read into scheme, host and port, and how that target is used. Without
 * a scheme a text means http; without a port the scheme's default is used; IPv6 hosts are given in
 * brackets and printed in brackets again. Malformed texts raise EConvertError naming the text.
 * EndpointURL builds service URLs from the current global target, and ServerAccessFor keeps one
 * access object per scheme, host and port.
 */
#include "api/ServerTarget.h"

#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"

namespace pelvane {
namespace {

// One text and the parts it must yield; hostPort is what HostPort() prints, with IPv6 brackets
// restored.
struct Readable {
  const char* text;
  const char* scheme;
  const char* host;
  int32_t port;
  const char* hostPort;
};

class ServerTargetReads : public ::testing::TestWithParam<Readable> {};

TEST_P(ServerTargetReads, SchemeHostAndPort) {
  const Readable& c = GetParam();
  const TServerTarget t = ParseServerTarget(c.text);
  EXPECT_EQ(t.scheme, c.scheme);
  EXPECT_EQ(t.host, c.host);
  EXPECT_EQ(t.port, c.port);
  EXPECT_EQ(t.HostPort(), c.hostPort);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ServerTargetReads,
    ::testing::Values(
        Readable{"localhost:3774", "http", "localhost", 3774, "localhost:3774"},
        Readable{"https://srv.example:8443", "https", "srv.example", 8443, "srv.example:8443"},
        Readable{"https://srv.example", "https", "srv.example", 443, "srv.example:443"},
        Readable{"http://10.0.0.5/", "http", "10.0.0.5", 80, "10.0.0.5:80"},
        Readable{"[::1]:3774", "http", "::1", 3774, "[::1]:3774"},
        Readable{"https://[::1]", "https", "::1", 443, "[::1]:443"}));

class ServerTargetRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerTargetRefuses, WithATextNamingIt) {
  try {
    ParseServerTarget(GetParam());
    FAIL() << GetParam() << " was read";
  } catch (const EConvertError& e) {
    // The error must name the text it refused, so a user can see which setting was wrong.
    EXPECT_NE(std::string(e.what()).find(GetParam()), std::string::npos) << e.what();
  }
}

// A host text must never steer the URL it is put into: user information,
// a path or a second authority would send credentials or calls elsewhere.
INSTANTIATE_TEST_SUITE_P(Texts, ServerTargetRefuses,
                         ::testing::Values("localhost", "ftp://host:21", "https://user@evil:443",
                                           "https://host:443/soap", "host:0", "host:65536",
                                           "host:12x", "https://", "[::1:3774", "https://a b:1",
                                           "http://host:1?x", "[zz]:1", ":3774",
                                           "https://evil%2Fx:1"));

TEST(EndpointURL, FollowsTheSchemeAndBracketsIPv6) {
  // The target is global, so it is saved and restored for the tests that follow.
  const TServerTarget saved = CurrentTarget();
  SetServerTarget(ParseServerTarget("https://[::1]:3774"));
  EXPECT_EQ(EndpointURL("IIPSQuillfern"), "https://[::1]:3774/soap/IIPSQuillfern");
  SetServerTarget(ParseServerTarget("localhost:3774"));
  EXPECT_EQ(EndpointURL("IIPSSimpleKernel"), "http://localhost:3774/soap/IIPSSimpleKernel");
  SetServerTarget(saved);
}

TEST(ServerAccess, OnePerServerNeverShared) {
  const auto a = ServerAccessFor(ParseServerTarget("https://one.example:1"));
  const auto b = ServerAccessFor(ParseServerTarget("https://two.example:1"));
  const auto plain = ServerAccessFor(ParseServerTarget("http://one.example:1"));
  EXPECT_EQ(a, ServerAccessFor(ParseServerTarget("https://one.example:1")));
  EXPECT_NE(a, b);
  // Same host and port but a different scheme means a different access object.
  EXPECT_NE(a, plain);
  const uint64_t before = a->Generation();
  a->SetCredentials(TCredentials{"admin", "secret"});
  // Setting credentials raises the generation number.
  EXPECT_GT(a->Generation(), before);
  // Credentials set on a show up on neither b nor plain.
  EXPECT_FALSE(b->Get().server.has_value());
  EXPECT_FALSE(plain->Get().server.has_value());
  // Cleared again because the access object for this target is reused by any later call with it.
  a->SetCredentials(std::nullopt);
}

}  // namespace
}  // namespace pelvane
