/*
 * Builds a small certificate authority and its certificates in directory_ by running the openssl
 * command line through runProgram. The constructor writes one config, then creates a CA
 * certificate. The CA then signs a valid localhost certificate, an expired one and one for another
 * host name. Last comes a self-signed localhost certificate. Each signing step needs the CA's key
 * and certificate, so the CA must come first. makeKey creates an EC P-256 key and names the
 * matching certificate path. sign makes a request from a new key and has the CA sign it for chosen
 * dates. PublicKeyPin derives a "sha256//" base64 pin from a certificate's public key.
 */
#include "tests/support/TestCertificates.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/support/CliProcess.h"

namespace pelvane::test {

namespace {

namespace fs = std::filesystem;

// Runs the openssl command line; its standard output, or an exception
// carrying what it said on failure.
std::string openssl(const std::vector<std::string>& args, const std::string& input = {}) {
  // A nonzero exit throws with openssl's standard error, naming the subcommand from the first
  // argument.
  const CliRun run = runProgram(PELVANE_OPENSSL, args, input);
  if (run.exitCode != 0)
    throw std::runtime_error("openssl " + args.front() + " failed (" +
                             std::to_string(run.exitCode) + "): " + run.err);
  return run.out;
}

// `days` from now as `openssl ca` takes a date: YYMMDDHHMMSSZ, in UTC.
std::string utcTime(int days) {
  // Negative days give past dates: -10 is ten days before now.
  const std::time_t when = std::time(nullptr) + std::time_t(days) * 24 * 60 * 60;
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[16];
  // Two-digit year, in UTC: 13 characters plus the terminating null fit in 16.
  std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &parts);
  return text;
}

// One config for the requests, the CA's signing and every kind of
// certificate's extensions; `openssl ca` keeps its records in `directory`.
void writeConfig(const fs::path& file, const fs::path& directory) {
  // `openssl ca` needs an existing database file and a serial file before its first signing; the
  // temporary streams write and close at once.
  std::ofstream(directory / "index.txt");
  std::ofstream(directory / "serial") << "1000\n";
  std::ofstream config(file);
  config << "[req]\n"
            "distinguished_name = subject\n"
            "prompt = no\n"
            "[subject]\n"
            "[ca]\n"
            "default_ca = test_ca\n"
            "[test_ca]\n"
            "database = "
         << (directory / "index.txt").string()
         << "\n"
            "serial = "
         << (directory / "serial").string()
         << "\n"
            "new_certs_dir = "
         << directory.string()
         << "\n"
            "default_md = sha256\n"
            "policy = any_name\n"
            // The valid and the expired certificate share their subject.
            "unique_subject = no\n"
            "copy_extensions = none\n"
            "[any_name]\n"
            "commonName = supplied\n"
            "[ca_ext]\n"
            "basicConstraints = critical, CA:TRUE\n"
            "keyUsage = critical, keyCertSign, cRLSign\n"
            "subjectKeyIdentifier = hash\n"
            "[localhost_ext]\n"
            "basicConstraints = CA:FALSE\n"
            "keyUsage = critical, digitalSignature\n"
            "extendedKeyUsage = serverAuth\n"
            "subjectAltName = DNS:localhost, IP:127.0.0.1\n"
            "[wrong_host_ext]\n"
            "basicConstraints = CA:FALSE\n"
            "keyUsage = critical, digitalSignature\n"
            "extendedKeyUsage = serverAuth\n"
            "subjectAltName = DNS:wrong.example\n";
  // Checks the stream state after all writes, so a failure at any point is reported.
  if (!config) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

TestCertificates::TestCertificates()
    : directory_("pelvane-certs"), config_(directory_.path() / "openssl.cnf") {
  writeConfig(config_, directory_.path());
  ca_ = makeKey("ca");
  openssl({"req", "-config", config_, "-new", "-x509", "-key", ca_.key, "-subj",
           "/CN=Pelvane test CA", "-days", "2", "-extensions", "ca_ext", "-out", ca_.certificate});
  // Valid from one day ago to one day ahead; the expired certificate ran from ten days ago to two
  // days ago.
  server_ = sign("server", "localhost", "localhost_ext", -1, 1);
  expired_ = sign("expired", "localhost", "localhost_ext", -10, -2);
  // Its only subject alternative name is wrong.example, so checking it against localhost fails.
  wrongHost_ = sign("wrong-host", "wrong.example", "wrong_host_ext", -1, 1);
  selfSigned_ = makeKey("self-signed");
  // Uses the same extensions as the server certificate, but is signed with its own key rather than
  // the CA's.
  openssl({"req", "-config", config_, "-new", "-x509", "-key", selfSigned_.key, "-subj",
           "/CN=localhost", "-days", "2", "-extensions", "localhost_ext", "-out",
           selfSigned_.certificate});
}

CertificateFiles TestCertificates::makeKey(const std::string& name) const {
  // The certificate is the .pem path and the key is the .key path; only the key is written here.
  CertificateFiles files{directory_.path() / (name + ".pem"), directory_.path() / (name + ".key")};
  openssl(
      {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", files.key});
  return files;
}

CertificateFiles TestCertificates::sign(const std::string& name, const std::string& commonName,
                                        const std::string& extensions, int startDay,
                                        int endDay) const {
  CertificateFiles files = makeKey(name);
  const std::string request = (directory_.path() / (name + ".csr")).string();
  openssl({"req", "-config", config_, "-new", "-key", files.key, "-subj", "/CN=" + commonName,
           "-out", request});
  // `openssl ca`, unlike `openssl x509 -req`, takes a start date in the past.
  openssl({"ca", "-batch", "-notext", "-config", config_, "-cert", ca_.certificate, "-keyfile",
           ca_.key, "-in", request, "-extensions", extensions, "-startdate", utcTime(startDay),
           "-enddate", utcTime(endDay), "-out", files.certificate});
  return files;
}

std::string PublicKeyPin(const fs::path& certificate) {
  // Extracts the public key in PEM form and converts it to DER. It then takes its raw SHA-256
  // digest and base64-encodes that on one line, feeding each step's output into the next as
  // standard input.
  const std::string publicKey = openssl({"x509", "-in", certificate, "-pubkey", "-noout"});
  const std::string der = openssl({"pkey", "-pubin", "-outform", "DER"}, publicKey);
  const std::string digest = openssl({"dgst", "-sha256", "-binary"}, der);
  std::string base64 = openssl({"base64", "-A"}, digest);
  // Strips the trailing newline that base64 prints, so the pin ends with the encoded digest
  // itself.
  while (!base64.empty() && std::isspace(static_cast<unsigned char>(base64.back())))
    base64.pop_back();
  return "sha256//" + base64;
}

}  // namespace pelvane::test
