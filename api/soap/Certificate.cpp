/*
 * Reads a server certificate for display. ProbeCertificate has libcurl perform only a TLS
 * handshake while collecting certificate info, then passes the PEM text of the first reported
 * certificate to ReadCertificate. That function parses it with GnuTLS, formats the names and
 * validity dates in UTC, and hashes the DER public key with SHA-256 into both a libcurl pin and a
 * hex fingerprint.
 */
#include "api/soap/Certificate.h"

#include <curl/curl.h>
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/x509.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>

#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"

namespace pelvane {

namespace {

// One deleter per handle type, picked by overload, so each unique_ptr releases its handle with the
// matching library call even when a later step throws.
struct ProbeFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }

  void operator()(gnutls_x509_crt_int* crt) const { gnutls_x509_crt_deinit(crt); }
  void operator()(gnutls_pubkey_st* key) const { gnutls_pubkey_deinit(key); }
};

[[noreturn]] void Unreadable(const std::string& why) {
  throw ESOAPHTTPException("The certificate cannot be read: " + why);
}

void Check(int rc, const char* step) {
  if (rc < 0) Unreadable(std::string(step) + ": " + gnutls_strerror(rc));
}

// Copies the GnuTLS-allocated text and then frees it, so the same datum can be filled again by the
// next call.
std::string Text(gnutls_datum_t& datum) {
  std::string text(reinterpret_cast<const char*>(datum.data), datum.size);
  gnutls_free(datum.data);
  return text;
}

// Time 0 gives "1970-01-01 00:00:00 UTC"; 32 bytes hold the 23 characters that a four-digit year
// needs.
std::string UtcTime(time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// Standard base64 with "=" padding, three bytes to four characters. The bytes 0x4D 0x61 give
// "TWE=", and a 32-byte digest gives 44 characters ending in one "=".
std::string Base64(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned v =
        data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < size ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < size ? kDigits[v & 63] : '=';
  }
  return out;
}

// Ends a handshake that the call's abort overtook (libcurl asks at least
// once a second, and with every byte that moves).
int StopWhenAborted(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A null argument means no TCallAbort governs this thread, and the handshake simply goes on.
  return abort && static_cast<TCallAbort*>(abort)->Aborted() ? 1 : 0;
}

}  // namespace

TCertificateInfo ReadCertificate(const std::string& pem) {
  gnutls_x509_crt_t raw = nullptr;
  Check(gnutls_x509_crt_init(&raw), "init");
  const std::unique_ptr<gnutls_x509_crt_int, ProbeFree> crt(raw);
  gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())),
                    static_cast<unsigned>(pem.size())};
  Check(gnutls_x509_crt_import(crt.get(), &in, GNUTLS_X509_FMT_PEM), "PEM");

  TCertificateInfo info;
  gnutls_datum_t dn{};
  Check(gnutls_x509_crt_get_dn3(crt.get(), &dn, 0), "subject");
  info.subject = Text(dn);
  Check(gnutls_x509_crt_get_issuer_dn3(crt.get(), &dn, 0), "issuer");
  info.issuer = Text(dn);
  const time_t from = gnutls_x509_crt_get_activation_time(crt.get());
  const time_t until = gnutls_x509_crt_get_expiration_time(crt.get());
  info.notBefore = UtcTime(from);
  info.notAfter = UtcTime(until);
  const time_t now = std::time(nullptr);
  info.expired = now < from || now > until;

  gnutls_pubkey_t rawKey = nullptr;
  Check(gnutls_pubkey_init(&rawKey), "init");
  const std::unique_ptr<gnutls_pubkey_st, ProbeFree> key(rawKey);
  Check(gnutls_pubkey_import_x509(key.get(), crt.get(), 0), "public key");
  gnutls_datum_t der{};
  // The hash covers only the public key's DER encoding, not the whole certificate, so a renewed
  // certificate with the same key keeps the same pin.
  Check(gnutls_pubkey_export2(key.get(), GNUTLS_X509_FMT_DER, &der), "public key");
  std::array<unsigned char, 32> digest{};
  const int rc = gnutls_hash_fast(GNUTLS_DIG_SHA256, der.data, der.size, digest.data());
  // Freed before the check, so a failed hash does not leave der allocated.
  gnutls_free(der.data);
  Check(rc, "SHA-256");
  info.pin = "sha256//" + Base64(digest.data(), digest.size());
  // Each byte adds "XX:" (pair holds three characters plus the terminator). pop_back then drops
  // the last colon, leaving 32 pairs joined by 31 colons.
  for (unsigned char byte : digest) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X:", byte);
    info.fingerprint += pair;
  }
  info.fingerprint.pop_back();
  return info;
}

TCertificateInfo ProbeCertificate(const TServerTarget& target,
                                  std::chrono::milliseconds connectTimeout) {
  const std::unique_ptr<CURL, ProbeFree> curl(curl_easy_init());
  if (!curl) throw std::bad_alloc();
  CURL* h = curl.get();
  const std::string url = "https://" + target.HostPort() + "/";
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  // Only the handshake: the certificate is read to be shown, not trusted,
  // and nothing is sent over a connection that is not trusted.
  curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  // The whole transfer gets the same bound as the connect, since only the handshake is performed.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  TCallAbort* abort = TCallAbort::Current();
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, StopWhenAborted);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, abort);
  // The progress callback runs only with NOPROGRESS off. It is how an abort from another thread
  // reaches the handshake, surfacing as CURLE_ABORTED_BY_CALLBACK.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_ABORTED_BY_CALLBACK) throw EAbort();
  // libcurl's error buffer, when filled, gives a more specific text than the code's generic
  // message.
  if (rc != CURLE_OK)
    throw ESOAPHTTPException(std::string(error[0] ? error : curl_easy_strerror(rc)) +
                             " - URL:" + url);
  curl_certinfo* chain = nullptr;
  curl_easy_getinfo(h, CURLINFO_CERTINFO, &chain);
  if (!chain || chain->num_of_certs < 1) Unreadable("the server presented no certificate");
  // libcurl gives each certificate as "Name:value" lines. The line named "Cert" carries the PEM
  // text, which is read from the first certificate of the reported chain.
  for (const curl_slist* field = chain->certinfo[0]; field; field = field->next) {
    const std::string_view line(field->data);
    if (line.starts_with("Cert:")) return ReadCertificate(std::string(line.substr(5)));
  }
  Unreadable("the server's certificate came without its text");
}

}  // namespace pelvane
