// pelvane-cli against a stand-in that speaks only https and asks for a
// password: each way of trusting the server and of giving the password, and
// each way it must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestDirectory.h"

namespace pelvane::test {
namespace {

// Written to the server's password file and also set as PELVANE_PASSWORD in the tests.
const std::string kPassword = "c0rrect-h0rse";
const std::vector<std::string> kCall = {"call", "IIPSSimpleKernel.GetKernelVersion"};

// Sets a variable for the pelvane-cli runs of one test.
class ScopedEnv {
 public:
  // Overwrites any existing value. Only the pointer is kept, so `name` must outlive the object;
  // the string literals passed in this file do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  // Unsets the variable rather than restoring an earlier value. Copying is deleted, so each
  // variable is unset exactly once.
  ~ScopedEnv() { unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// Copies `a` and appends `b`, so connection options come before the verb in callWith.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// GetKernelVersion with these connection options.
CliRun callWith(const std::vector<std::string>& options) {
  return runCli(options + kCall);
}

class SecureServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file must exist before the server starts, because the server is given its path through
    // --password-file.
    std::ofstream(passwordFile()) << kPassword << "\n";
    sim_.emplace(std::vector<std::string>{"--tls-cert", certs_.server().certificate.string(),
                                          "--tls-key", certs_.server().key.string(), "--user",
                                          "admin", "--password-file", passwordFile()});
  }

  std::string passwordFile() const { return (home_.path() / "pw").string(); }
  std::string url(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(sim_->port());
  }
  std::string ca() const { return certs_.caCertificate().string(); }

  // Declaration order matters: certs_ and home_ are built before config_ reads home_.path() and
  // before SetUp uses them. sim_ is destroyed first.
  TestCertificates certs_;
  TestDirectory home_{"secure-cli"};
  // The trusted-servers file is looked for here, never in the user's own.
  ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
  std::optional<SimProcess> sim_;
};

TEST_F(SecureServer, EveryWayOfTrustAndPasswordReachesIt) {
  const ScopedEnv password("PELVANE_PASSWORD", kPassword);
  // Three routes: the CA file with the password from the environment, the CA file with a password
  // file and a host name instead of the address, and a public-key pin.
  const std::vector<std::vector<std::string>> ways = {
      {"--server", url(), "--cacert", ca(), "--user", "admin"},
      {"--server", url("localhost"), "--cacert", ca(), "--user", "admin", "--password-file",
       passwordFile()},
      {"--server", url(), "--pin", PublicKeyPin(certs_.server().certificate), "--user", "admin"},
  };
  for (const auto& way : ways) {
    const CliRun run = callWith(way);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
}

TEST_F(SecureServer, RefusesWhatCannotBeTrustedOrIsNotAllowed) {
  const ScopedEnv password("PELVANE_PASSWORD", kPassword);
  // Has the shape of a pin, so it passes option checks and fails only when compared with the
  // server's key.
  const std::string wrongPin = "sha256//" + std::string(43, 'A') + "=";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // An empty `said` matches at position 0. The plain-http case therefore checks only exit code 1
  // and an empty stdout.
  const std::vector<Case> cases = {
      // Not trusted by the system: the certificate is named, with its key.
      {{"--server", url(), "--user", "admin"}, "is not trusted"},
      {{"--server", url(), "--user", "admin"}, PublicKeyPin(certs_.server().certificate)},
      {{"--server", url(), "--pin", wrongPin, "--user", "admin"}, "another public key"},
      {{"--server", url(), "--cacert", ca()}, "asks for a user name and password"},
      {{"--server", "http://127.0.0.1:" + std::to_string(sim_->port()), "--user", "admin"}, ""},
  };
  for (const Case& c : cases) {
    const CliRun run = callWith(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST_F(SecureServer, AWrongPasswordIsRefusedAndNoneIsAskedFor) {
  {
    // The inner scope ends this variable before the second call, which then has no password at
    // all.
    const ScopedEnv password("PELVANE_PASSWORD", "not-it");
    const CliRun run = callWith({"--server", url(), "--cacert", ca(), "--user", "admin"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("refused the user name and password (HTTP 401)"), std::string::npos)
        << run.err;
  }
  // A user name but no password and no terminal to ask on.
  const CliRun run = callWith({"--server", url(), "--cacert", ca(), "--user", "admin"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("asks for a user name and password"), std::string::npos) << run.err;
}

TEST_F(SecureServer, TheTraceShowsHttpsButNoSecret) {
  const ScopedEnv password("PELVANE_PASSWORD", kPassword);
  const CliRun run = callWith({"--server", url(), "--cacert", ca(), "--user", "admin", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("--- request to " + url() + "/soap/IIPSSimpleKernel"), std::string::npos)
      << run.err;
  // Neither the password nor "admin:<password>" in base64.
  for (const std::string& secret : {kPassword, std::string("YWXchZ41VkCzcsDrpH3dERIeVM")})
    EXPECT_EQ(run.err.find(secret), std::string::npos) << secret;
  // No Authorization header line appears in the trace, not just no credentials.
  EXPECT_EQ(run.err.find("Authorization"), std::string::npos);
}

TEST_F(SecureServer, AKeyTrustedInTheConsoleIsHonouredAndAChangeRefused) {
  const ScopedEnv password("PELVANE_PASSWORD", kPassword);
  // The trusted-servers file sits under XDG_CONFIG_HOME, which config_ points at the test
  // directory.
  const std::filesystem::path trusted = home_.path() / "pelvane" / "trusted-servers";
  std::filesystem::create_directories(trusted.parent_path());
  const std::string hostPort = "127.0.0.1:" + std::to_string(sim_->port());
  const std::string rightPin = PublicKeyPin(certs_.server().certificate);
  const std::string stalePin = PublicKeyPin(certs_.selfSigned().certificate);

  // Each ofstream truncates on open, so the second write replaces the first entry. The entry is
  // "host:port pin".
  std::ofstream(trusted) << hostPort << " " << rightPin << "\n";
  // No --cacert is given: the saved pin alone must make the server trusted.
  CliRun run = callWith({"--server", url(), "--user", "admin"});
  EXPECT_EQ(run.exitCode, 0) << run.err;

  std::ofstream(trusted) << hostPort << " " << stalePin << "\n";
  run = callWith({"--server", url(), "--user", "admin"});
  EXPECT_EQ(run.exitCode, 1);
  // The refusal names the stored pin, the server's actual pin and the file, so a user can find the
  // entry to change.
  for (const std::string& named : {stalePin, rightPin, trusted.string()})
    EXPECT_NE(run.err.find(named), std::string::npos) << named << " not in " << run.err;
}

// Certificates an authority signed that still must not pass.
TEST(SecureServerCertificates, ExpiredOrForAnotherHostAreRefused) {
  TestCertificates certs;
  for (const CertificateFiles* files : {&certs.expired(), &certs.wrongHost()}) {
    // A fresh server for each certificate, reached through the CA that signed both.
    SimProcess sim({"--tls-cert", files->certificate.string(), "--tls-key", files->key.string()});
    const CliRun run = callWith({"--server", "https://localhost:" + std::to_string(sim.port()),
                                 "--cacert", certs.caCertificate().string()});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("is not trusted"), std::string::npos) << run.err;
  }
}

TEST(SecureServerUsage, ConflictingOrIncompleteOptionsAreUsageErrors) {
  // Each combination is rejected with exit 2 before any connection. A connection failure would
  // give 1.
  const std::vector<std::vector<std::string>> usages = {
      {"--server", "https://localhost:1", "--host", "localhost"},
      {"--server", "https://localhost:1", "--port", "1"},
      {"--server", "ftp://localhost:1"},
      {"--server", "https://user@localhost:1"},
      {"--password-file", "/etc/hostname"},
      {"--pin", "sha256//short"},
      {"--cacert", "/nonexistent/ca.pem"},
  };
  for (const auto& usage : usages) {
    const CliRun run = callWith(usage);
    EXPECT_EQ(run.exitCode, 2) << usage[0] << ": " << run.err;
  }
}

}  // namespace
}  // namespace pelvane::test
