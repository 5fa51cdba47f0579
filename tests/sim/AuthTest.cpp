// The stand-in demanding HTTP authentication (--user, --password-file):
// every endpoint refuses without credentials and offers Basic and Digest;
// libcurl gets in by either, and Digest answers made here by hand show what
// the stand-in checks of them.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/sim/CurlCall.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestDirectory.h"

using namespace pelvane::test;

namespace {

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Quiet-Heron-7731";
constexpr const char* kRealm = "pelvane-sim";
// Also the default uri of a DigestAnswer, so a hand-made answer fits the target KernelVersionCall
// posts to.
constexpr const char* kVersionPath = "/soap/IIPSSimpleKernel";

// Binary mode keeps line ends as given, such as the "\r\n" that PasswordFileGivesItsFirstLine
// relies on.
std::string writeFile(const TestDirectory& directory, const std::string& name,
                      const std::string& content) {
  const std::string path = (directory.path() / name).string();
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::vector<std::string> authArgs(const TestDirectory& directory) {
  // The file ends the password with "\n". The "password with a line end" case expects 401, which
  // shows the server drops that line end.
  return {"--user", kUser, "--password-file",
          writeFile(directory, "password", std::string(kPassword) + "\n")};
}

// The challenge of `scheme` ("Basic", or "Digest" with `algorithm`).
std::string challenge(const CurlAnswer& answer, const std::string& scheme,
                      const std::string& algorithm = {}) {
  // The server sends one WWW-Authenticate value per offer. The scheme must be followed by a space,
  // and when an algorithm is given, the value must also contain "algorithm=<algorithm>". When
  // nothing matches, the result is empty, and quoted() then gives empty too.
  for (const std::string& value : answer.header("WWW-Authenticate"))
    if (value.starts_with(scheme + " ") &&
        (algorithm.empty() || value.find("algorithm=" + algorithm) != std::string::npos))
      return value;
  return {};
}

std::string quoted(const std::string& challenge, const std::string& name) {
  const std::string key = name + "=\"";
  const std::size_t start = challenge.find(key);
  if (start == std::string::npos) return {};
  const std::size_t from = start + key.size();
  // Takes the text up to the next double quote. If there is no closing quote, find gives npos and
  // substr takes the rest of the challenge.
  return challenge.substr(from, challenge.find('"', from) - from);
}

// Uses MD5 when the algorithm is "MD5" and SHA-256 for anything else. Each byte becomes two
// lower-case hex digits, so MD5 gives 32 characters and SHA-256 gives 64.
std::string hexDigest(const std::string& algorithm, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, algorithm == "MD5" ? EVP_md5() : EVP_sha256(),
             nullptr);
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    out += pair;
  }
  return out;
}

// The defaults match what the server expects. Each case in
// DigestAnswerMustFitItsNonceTargetAndPassword changes a single field from them.
struct DigestAnswer {
  std::string algorithm = "SHA-256";
  std::string nonce;
  std::string uri = kVersionPath;  // the target the answer is made for
  std::string password = kPassword;
};

// An Authorization header as a Digest client makes it, for POST.
std::string authorization(const DigestAnswer& d) {
  // nc and cnonce are fixed, so every answer built from the same fields is byte-for-byte the same.
  // ExpiredNonceIsAnsweredStale resends one such answer.
  const std::string nc = "00000001", cnonce = "5f2c9d01";
  const std::string ha1 =
      hexDigest(d.algorithm, std::string(kUser) + ":" + kRealm + ":" + d.password);
  const std::string ha2 = hexDigest(d.algorithm, "POST:" + d.uri);
  // This follows the Digest scheme with qop=auth. HA1 hashes user:realm:password, HA2 hashes
  // method:uri, and the response hashes HA1:nonce:nc:cnonce:auth:HA2. A wrong password, uri or
  // nonce therefore changes the response.
  const std::string response =
      hexDigest(d.algorithm, ha1 + ":" + d.nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
  return "Authorization: Digest username=\"" + std::string(kUser) + "\", realm=\"" + kRealm +
         "\", nonce=\"" + d.nonce + "\", uri=\"" + d.uri + "\", algorithm=" + d.algorithm +
         ", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" + response + "\"";
}

// A fresh nonce of the stand-in's, from a refusal.
std::string freshNonce(const SimProcess& sim, const std::string& algorithm) {
  // The call carries no credentials, so it is refused. The nonce comes from that refusal's
  // challenge for the chosen algorithm, and is empty if no such challenge was sent.
  return quoted(challenge(CurlCall(KernelVersionCall(sim)), "Digest", algorithm), "nonce");
}

TEST(SimAuth, EveryEndpointRefusesWithoutCredentials) {
  const TestDirectory directory("pelvane-auth");
  SimProcess sim(authArgs(directory));
  // The same SOAP body is posted to every SOAP path, including a service that does not exist.
  // Paths with an empty body are fetched by GET.
  const std::string request = KernelVersionCall(sim).body;
  struct Case {
    const char* path;
    std::string body;  // empty: GET
  } cases[] = {
      {kVersionPath, request}, {"/soap/IIPSQuillfern", request}, {"/soap/IIPSNothing", request},
      {"/wsdl", ""},           {"/wsdl/IIPSQuillfern", ""},      {"/nothing", ""},
  };
  std::vector<std::string> nonces;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CurlAnswer answer = CurlCall({.url = sim.origin() + c.path, .body = c.body});
    ASSERT_EQ(answer.code, CURLE_OK) << answer.error;
    EXPECT_EQ(answer.status, 401);
    // The refusal comes before any SOAP handling, so no envelope is written even for a valid call.
    EXPECT_EQ(answer.body.find("Envelope"), std::string::npos) << answer.body;
    EXPECT_EQ(challenge(answer, "Basic"), "Basic realm=\"pelvane-sim\", charset=\"UTF-8\"");
    for (const char* algorithm : {"SHA-256", "MD5"}) {
      const std::string digest = challenge(answer, "Digest", algorithm);
      EXPECT_EQ(quoted(digest, "realm"), kRealm) << digest;
      EXPECT_EQ(quoted(digest, "qop"), "auth") << digest;
      EXPECT_FALSE(quoted(digest, "nonce").empty()) << digest;
      // A nonce that was just handed out is never marked stale.
      EXPECT_EQ(digest.find("stale"), std::string::npos) << digest;
    }
    nonces.push_back(quoted(challenge(answer, "Digest", "SHA-256"), "nonce"));
  }
  // Each refusal hands out a nonce of its own.
  std::sort(nonces.begin(), nonces.end());
  // After sorting, unique leaves one entry per distinct nonce. The count equals the number of
  // cases only if all six refusals gave different nonces.
  EXPECT_EQ(std::unique(nonces.begin(), nonces.end()) - nonces.begin(), std::ssize(cases));
}

// libcurl told to use one scheme only gets in by it, over http and https.
TEST(SimAuth, LibcurlGetsInByBasicOrDigest) {
  const TestDirectory directory("pelvane-auth");
  const TestCertificates certificates;
  struct Case {
    const char* name;
    unsigned long auth;
    std::string user;
    std::string password;
    long status;
  } cases[] = {
      {"Basic", CURLAUTH_BASIC, kUser, kPassword, 200},
      {"Digest", CURLAUTH_DIGEST, kUser, kPassword, 200},
      {"any scheme", CURLAUTH_ANY, kUser, kPassword, 200},
      {"Basic, wrong password", CURLAUTH_BASIC, kUser, "Quiet-Heron-7732", 401},
      {"Digest, wrong password", CURLAUTH_DIGEST, kUser, "Quiet-Heron-7732", 401},
      {"Basic, wrong user", CURLAUTH_BASIC, "operators", kPassword, 401},
      {"Digest, wrong user", CURLAUTH_DIGEST, "operators", kPassword, 401},
      {"Basic, password with a line end", CURLAUTH_BASIC, kUser, std::string(kPassword) + "\n",
       401},
  };
  // Each case runs against a plain server and then a TLS one. caFile is set both times but only
  // matters over https.
  for (const bool https : {false, true}) {
    std::vector<std::string> args = authArgs(directory);
    if (https)
      args.insert(args.end(), {"--tls-cert", certificates.server().certificate.string(),
                               "--tls-key", certificates.server().key.string()});
    SimProcess sim(args);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (https ? " over https" : " over http"));
      CurlRequest request = KernelVersionCall(sim);
      request.caFile = certificates.caCertificate().string();
      request.auth = c.auth;
      request.user = c.user;
      request.password = c.password;
      const CurlAnswer answer = CurlCall(request);
      ASSERT_EQ(answer.code, CURLE_OK) << answer.error;
      EXPECT_EQ(answer.status, c.status) << answer.body;
      // The SOAP answer appears only when the call is let in. A refused call must not leak it.
      EXPECT_EQ(answer.body.find("GetKernelVersionResponse") != std::string::npos, c.status == 200)
          << answer.body;
    }
  }
}

// Digest answers made here, each right but for one thing.
TEST(SimAuth, DigestAnswerMustFitItsNonceTargetAndPassword) {
  const TestDirectory directory("pelvane-auth");
  SimProcess sim(authArgs(directory));
  for (const char* algorithm : {"SHA-256", "MD5"}) {
    const std::string nonce = freshNonce(sim, algorithm);
    ASSERT_FALSE(nonce.empty());
    std::string tampered = nonce;
    // Flips the last character between '0' and '1'. Whatever the nonce ended with, the result
    // differs from it in exactly one character.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    struct Case {
      const char* name;
      DigestAnswer answer;
      long status;
    } cases[] = {
        {"right", {.algorithm = algorithm, .nonce = nonce}, 200},
        {"tampered nonce", {.algorithm = algorithm, .nonce = tampered}, 401},
        {"made up nonce", {.algorithm = algorithm, .nonce = "0123456789abcdef"}, 401},
        {"for another target",
         {.algorithm = algorithm, .nonce = nonce, .uri = "/soap/IIPSObjectManager"},
         401},
        {"wrong password", {.algorithm = algorithm, .nonce = nonce, .password = "x"}, 401},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(algorithm) + ", " + c.name);
      CurlRequest request = KernelVersionCall(sim);
      request.headers.push_back(authorization(c.answer));
      const CurlAnswer answer = CurlCall(request);
      EXPECT_EQ(answer.status, c.status) << answer.error;
      // Only an answer that was right but late is told its nonce is stale.
      EXPECT_EQ(challenge(answer, "Digest").find("stale"), std::string::npos);
    }
  }
}

TEST(SimAuth, ExpiredNonceIsAnsweredStale) {
  const TestDirectory directory("pelvane-auth");
  std::vector<std::string> args = authArgs(directory);
  // A short nonce lifetime lets expiry happen within the polling loop below.
  args.insert(args.end(), {"--nonce-lifetime", "0.3"});
  SimProcess sim(args);
  CurlRequest request = KernelVersionCall(sim);
  // The header is built once and resent unchanged. Until it is refused, the loop shows the server
  // keeps accepting the same nonce, nc and cnonce while the nonce is fresh.
  request.headers.push_back(authorization({.nonce = freshNonce(sim, "SHA-256")}));

  // The very same answer, again and again, until its nonce has expired.
  CurlAnswer answer;
  // The deadline bounds the loop if the nonce never expires. The status then stays 200 and the
  // expectation below fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    answer = CurlCall(request);
    if (answer.status != 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(answer.status, 401) << answer.error;
  for (const char* algorithm : {"SHA-256", "MD5"})
    EXPECT_NE(challenge(answer, "Digest", algorithm).find(", stale=true"), std::string::npos)
        << algorithm;
}

TEST(SimAuth, PasswordFileGivesItsFirstLine) {
  const TestDirectory directory("pelvane-auth");
  // The first line ends in "\r\n" and the second in "\n".
  const std::string file = writeFile(directory, "password", "first-line\r\nsecond-line\n");
  SimProcess sim({"--user", kUser, "--password-file", file});
  struct Case {
    std::string password;
    long status;
  } cases[] = {{"first-line", 200}, {"first-line\r", 401}, {"second-line", 401}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    CurlRequest request = KernelVersionCall(sim);
    request.auth = CURLAUTH_BASIC;
    request.user = kUser;
    request.password = c.password;
    EXPECT_EQ(CurlCall(request).status, c.status);
  }
}

TEST(SimAuth, UnusablePasswordFileEndsTheStart) {
  const TestDirectory directory("pelvane-auth");
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"missing", (directory.path() / "missing").string(), "cannot read the password file"},
      {"empty", writeFile(directory, "empty", ""), "holds no password on its first line"},
      {"empty first line", writeFile(directory, "blank", "\nsecond\n"),
       "holds no password on its first line"},
      {"only a line end", writeFile(directory, "crlf", "\r\n"),
       "holds no password on its first line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the binary directly rather than through SimProcess, because the start is expected to
    // fail. An unusable password file ends it with exit code 1, an error line naming the program,
    // the reason and the file's path.
    const CliRun run = runProgram(
        PELVANE_SIM, {"--port", "0", "--no-discovery", "--user", kUser, "--password-file", c.file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("pelvane-sim: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
  }
}

TEST(SimAuth, PasswordIsNeverPrinted) {
  const TestDirectory directory("pelvane-auth");
  std::vector<std::string> args = authArgs(directory);
  args.push_back("--log");
  // --log makes the server print its lines, and sim.lines() collects them for the checks below.
  SimProcess sim(args);
  const unsigned long schemes[] = {CURLAUTH_BASIC, CURLAUTH_DIGEST};
  // Four calls in all: the right password and a wrong one, each by Basic and by Digest.
  for (const unsigned long auth : schemes)
    for (const std::string& password : {std::string(kPassword), std::string(kPassword) + "x"}) {
      CurlRequest request = KernelVersionCall(sim);
      request.auth = auth;
      request.user = kUser;
      request.password = password;
      CurlCall(request);
    }
  // Once it has ended, all it printed has come through.
  EXPECT_EQ(sim.stop(), 0);
  const std::vector<std::string> lines = sim.lines();
  // The wrong password starts with the right one, so a printed wrong password would be caught too.
  for (const std::string& line : lines) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
  // The listening line and one line per call let in.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "IIPSSimpleKernel.GetKernelVersion none"),
            std::ssize(schemes));
  // Only the two calls with the right password are let in, giving 1 + 2 = 3 lines. Refused calls
  // print nothing.
  EXPECT_EQ(lines.size(), 1 + std::size(schemes));
}

// Each of the two pairs is given whole or not at all.
TEST(SimOptions, TlsAndCredentialOptionsComeInPairs) {
  const TestDirectory directory("pelvane-auth");
  const std::string password = writeFile(directory, "password", "secret\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--tls-cert", "cert.pem"}, "--tls-cert requires --tls-key"},
      {{"--tls-key", "key.pem"}, "--tls-key requires --tls-cert"},
      {{"--user", kUser}, "--user requires --password-file"},
      {{"--password-file", password}, "--password-file requires --user"},
      {{"--user", "", "--password-file", password}, "the user name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"--port", "0", "--no-discovery"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = runProgram(PELVANE_SIM, args);
    // Option errors end with exit code 2, unlike the 1 for an unusable password file. The server
    // never reaches the point of listening.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("listening"), std::string::npos) << run.out;
  }
}

TEST(SimOptions, HelpListsTlsAndCredentialOptions) {
  const CliRun run = runProgram(PELVANE_SIM, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  // Checks only that each option's name appears somewhere in the help text.
  for (const char* option : {"--tls-cert", "--tls-key", "--user", "--password-file"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace
