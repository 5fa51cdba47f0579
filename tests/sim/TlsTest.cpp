// The stand-in speaking https (--tls-cert, --tls-key), with certificates
// made for each test and a libcurl client checking them as a product would.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/CurlCall.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestCertificates.h"

using namespace pelvane::test;

namespace {

std::vector<std::string> tlsArgs(const CertificateFiles& files) {
  return {"--tls-cert", files.certificate.string(), "--tls-key", files.key.string()};
}

// A kernel-version request that trusts only the test CA, so verification succeeds only for
// certificates that CA signed.
CurlRequest trustingTheCa(const SimProcess& sim, const TestCertificates& certificates) {
  CurlRequest request = KernelVersionCall(sim);
  request.caFile = certificates.caCertificate().string();
  return request;
}

TEST(SimTls, AnswersAndLogsCallsOverHttps) {
  const TestCertificates certificates;
  std::vector<std::string> args = tlsArgs(certificates.server());
  args.push_back("--log");
  SimProcess sim(args);
  ASSERT_TRUE(sim.url("IIPSSimpleKernel").starts_with("https://"));
  const CurlAnswer answer = CurlCall(trustingTheCa(sim, certificates));
  ASSERT_EQ(answer.code, CURLE_OK) << answer.error;
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_NE(answer.body.find("GetKernelVersionResponse"), std::string::npos) << answer.body;
  EXPECT_TRUE(sim.waitForLine(
      [](const std::string& line) { return line == "IIPSSimpleKernel.GetKernelVersion none"; }));
}

TEST(SimTls, RefusesAnOversizedBodyOverHttps) {
  const TestCertificates certificates;
  SimProcess sim(tlsArgs(certificates.server()));
  CurlRequest request = trustingTheCa(sim, certificates);
  // Announced only: the refusal comes from the head alone.
  request.headers.push_back("Content-Length: " + std::to_string(std::size_t(65) << 20));
  const CurlAnswer answer = CurlCall(request);
  EXPECT_EQ(answer.status, 413) << answer.error;
}

// The served certificate is the one given: a client that trusts the CA takes
// only the right, current certificate for the address it called.
TEST(SimTls, ServesTheGivenCertificate) {
  const TestCertificates certificates;
  struct Case {
    const char* name;
    // A reference into `certificates`, which outlives the loop.
    const CertificateFiles& files;
    CURLcode expected;
  } cases[] = {
      {"signed for localhost", certificates.server(), CURLE_OK},
      {"expired", certificates.expired(), CURLE_PEER_FAILED_VERIFICATION},
      {"for another host", certificates.wrongHost(), CURLE_PEER_FAILED_VERIFICATION},
      {"self-signed", certificates.selfSigned(), CURLE_PEER_FAILED_VERIFICATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(tlsArgs(c.files));
    // Each case is called by address and by name, and the result must be the same for both.
    for (const char* host : {"127.0.0.1", "localhost"}) {
      CurlRequest request = trustingTheCa(sim, certificates);
      request.url = "https://" + std::string(host) + ":" + std::to_string(sim.port()) +
                    "/soap/IIPSSimpleKernel";
      const CurlAnswer answer = CurlCall(request);
      EXPECT_EQ(answer.code, c.expected) << host << ": " << answer.error;
    }
  }
}

// The CA trusts both certificates, so only the pin tells the keys apart: a pin of another
// certificate's key fails with CURLE_SSL_PINNEDPUBKEYNOTMATCH.
TEST(SimTls, KeyPinsTellTheServedKeyApart) {
  const TestCertificates certificates;
  SimProcess sim(tlsArgs(certificates.server()));
  struct Case {
    const char* name;
    std::string pin;
    CURLcode expected;
  } cases[] = {
      {"the served key", PublicKeyPin(certificates.server().certificate), CURLE_OK},
      {"another key", PublicKeyPin(certificates.wrongHost().certificate),
       CURLE_SSL_PINNEDPUBKEYNOTMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurlRequest request = trustingTheCa(sim, certificates);
    request.pin = c.pin;
    const CurlAnswer answer = CurlCall(request);
    EXPECT_EQ(answer.code, c.expected) << answer.error;
  }
}

TEST(SimTls, PlainHttpToTheHttpsPortGetsNoAnswer) {
  const TestCertificates certificates;
  SimProcess sim(tlsArgs(certificates.server()));
  CurlRequest request = trustingTheCa(sim, certificates);
  request.url = "http://127.0.0.1:" + std::to_string(sim.port()) + "/soap/IIPSSimpleKernel";
  // A plain-http request to the https port must fail or get something other than a 200.
  const CurlAnswer answer = CurlCall(request);
  EXPECT_NE(answer.code, CURLE_OK);
  EXPECT_NE(answer.status, 200);
  // And the stand-in serves on.
  EXPECT_EQ(CurlCall(trustingTheCa(sim, certificates)).status, 200);
}

TEST(SimTls, WsdlNamesTheHttpsAddress) {
  const TestCertificates certificates;
  SimProcess sim(tlsArgs(certificates.server()));
  // The WSDL, fetched over https, must name the https SOAP address as its location.
  const CurlAnswer answer = CurlCall({.url = sim.origin() + "/wsdl/IIPSQuillfern",
                                      .caFile = certificates.caCertificate().string()});
  ASSERT_EQ(answer.status, 200) << answer.error;
  EXPECT_NE(answer.body.find("location=\"" + sim.url("IIPSQuillfern") + "\""), std::string::npos)
      << answer.body;
}

TEST(SimTls, UnusableCertificateOrKeyEndsTheStartWithTheReason) {
  const TestCertificates certificates;
  // Both bad paths are in the certificates' own directory; only the garbage file is created, so
  // the missing path stays absent.
  const std::string garbage = (certificates.caCertificate().parent_path() / "garbage.pem").string();
  std::ofstream(garbage) << "not a certificate\n";
  const std::string missing = (certificates.caCertificate().parent_path() / "missing.pem").string();
  const std::string cert = certificates.server().certificate.string();
  const std::string key = certificates.server().key.string();
  // The reason is OpenSSL's; its wording is checked where it is the system's
  // or plain.
  struct Case {
    const char* name;
    std::string cert;
    std::string key;
    std::string message;
  } cases[] = {
      {"missing certificate", missing, key,
       "cannot use the TLS certificate " + missing + ": No such file or directory"},
      {"certificate that is none", garbage, key,
       "cannot use the TLS certificate " + garbage + ": "},
      {"missing key", cert, missing,
       "cannot use the TLS key " + missing + ": No such file or directory"},
      {"key that is none", cert, garbage, "cannot use the TLS key " + garbage + ": "},
      {"key of another certificate", cert, certificates.wrongHost().key.string(),
       "cannot use the TLS key " + certificates.wrongHost().key.string() + ": key values mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Port 0 and --no-discovery; a bad pair must end the start with exit code 1 and the reason on
    // stderr, before anything on stdout says it is listening.
    const CliRun run = runProgram(
        PELVANE_SIM, {"--port", "0", "--no-discovery", "--tls-cert", c.cert, "--tls-key", c.key});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("pelvane-sim: " + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("listening"), std::string::npos) << run.out;
  }
}

}  // namespace
