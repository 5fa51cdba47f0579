/*
 * Judges Authorization headers by Basic or Digest and builds the challenges that invite them.
 * check picks the scheme with afterScheme and hands the rest to checkBasic or checkDigest. For
 * Digest, digestParameters parses the answer, ownNonce verifies its nonce against the key drawn in
 * the constructor, and hexDigest rebuilds the expected response. nonce and challenges are the
 * other half: each refusal carries a freshly signed nonce that a later checkDigest can verify with
 * no stored state. Secrets and signatures are compared with CRYPTO_memcmp, so timing does not
 * follow the first differing byte.
 */
#include "sim/HttpAuth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace pelvane::sim {

namespace {

// A nonce is 8 bytes of issue time in milliseconds, then 16 random bytes, then a 32-byte
// HMAC-SHA256 over those 24: 56 bytes in all, which hex turns into 112 characters.
constexpr std::size_t kNonceTimeBytes = 8;
constexpr std::size_t kNonceRandomBytes = 16;
constexpr std::size_t kNonceSignedBytes = kNonceTimeBytes + kNonceRandomBytes;
constexpr std::size_t kNonceBytes = kNonceSignedBytes + 32;  // and its HMAC-SHA256

// Lower-case hex, two characters per byte, high nibble first: byte 0xA7 gives "a7".
std::string hex(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}

// Accepts only the lower-case digits that hex emits. An odd length or any other character,
// upper-case included, gives nothing, so a nonce retyped in capitals fails ownNonce.
std::optional<std::string> unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
  }
  return out;
}

// Digest's hashes are chained and compared as lower-case hex: 32 characters for MD5, 64 for
// SHA-256.
std::string hexDigest(const EVP_MD* md, std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, md, nullptr) != 1)
    throw std::runtime_error("cannot compute a digest");
  return hex(digest, size);
}

// Equal or not, in a time that does not depend on where two secrets differ
// (nor, beyond hashing, on their lengths).
bool sameSecret(std::string_view a, std::string_view b) {
  // Both sides are first hashed to 32 bytes, so CRYPTO_memcmp always compares equal lengths. A
  // digest failure counts as unequal.
  unsigned char da[32], db[32];
  unsigned int size = 0;
  if (EVP_Digest(a.data(), a.size(), da, &size, EVP_sha256(), nullptr) != 1 ||
      EVP_Digest(b.data(), b.size(), db, &size, EVP_sha256(), nullptr) != 1)
    return false;
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

// Uses the steady clock, which wall-clock changes do not move, so setting the time cannot shift a
// nonce's age.
uint64_t steadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// "Scheme rest" with the scheme matched regardless of case; the rest, or
// nothing when the header is of another scheme.
std::optional<std::string_view> afterScheme(std::string_view header, std::string_view scheme) {
  // The scheme must be followed by a space. "Basic" alone, "Basicx" or an empty header give
  // nothing, and "basic  abc" gives "abc" once the extra spaces are dropped.
  if (header.size() <= scheme.size() || header[scheme.size()] != ' ' ||
      strncasecmp(header.data(), scheme.data(), scheme.size()) != 0)
    return std::nullopt;
  header.remove_prefix(scheme.size());
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  return header;
}

// Digest's name=value list, values plain or quoted (with backslash escapes),
// names lower-cased; nothing when it is not well-formed.
std::optional<std::map<std::string, std::string>> digestParameters(std::string_view text) {
  // Example: username="a\"b", nc=00000001 gives username a"b and nc 00000001.
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  auto skip = [&](std::string_view chars) {
    while (i < text.size() && chars.find(text[i]) != std::string_view::npos) ++i;
  };
  while (true) {
    skip(" \t,");
    // The list is well-formed only if it reaches its end between pairs; empty text gives an empty
    // map.
    if (i == text.size()) return out;
    const std::size_t nameEnd = text.find('=', i);
    // A name with no '=' after it makes the whole list malformed.
    if (nameEnd == std::string_view::npos) return std::nullopt;
    std::string name(text.substr(i, nameEnd - i));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    i = nameEnd + 1;
    skip(" \t");
    std::string value;
    if (i < text.size() && text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // A backslash takes the next character literally, a quote included. A backslash as the
        // last character leaves the value unterminated.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      if (i == text.size()) return std::nullopt;  // unterminated
      ++i;
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\t')
        value += text[i++];
    }
    // emplace keeps the first of duplicate names, so a later repeat cannot override a parameter
    // already read.
    out.emplace(std::move(name), std::move(value));
  }
}

const EVP_MD* digestAlgorithm(std::string_view name) {
  // A client that names no algorithm means MD5.
  if (name.empty() || strcasecmp(std::string(name).c_str(), "MD5") == 0) return EVP_md5();
  // Any other name gives null, which checkDigest refuses.
  if (strcasecmp(std::string(name).c_str(), "SHA-256") == 0) return EVP_sha256();
  return nullptr;
}

}  // namespace

// Only the first line is read. A trailing CR is dropped, so a file with CRLF line ends gives the
// same password. An empty file gives an empty line and so throws.
std::string ReadPasswordFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read the password file " + file.string() + ": " +
                             std::strerror(errno));
  std::string line;
  std::getline(in, line);
  if (in.bad()) throw std::runtime_error("cannot read the password file " + file.string());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty())
    throw std::runtime_error("the password file " + file.string() +
                             " holds no password on its first line");
  return line;
}

HttpAuth::HttpAuth(Credentials credentials, std::chrono::milliseconds nonceLifetime)
    : credentials_(std::move(credentials)), nonceLifetime_(nonceLifetime) {
  // The key is drawn once per instance. Nonces from another instance, or from before a restart,
  // fail their HMAC and are refused outright rather than answered stale.
  if (RAND_bytes(nonceKey_.data(), nonceKey_.size()) != 1)
    throw std::runtime_error("no random bytes for the nonce key");
}

std::string HttpAuth::nonce() const {
  unsigned char bytes[kNonceBytes];
  const uint64_t issued = steadyMs();
  // The time goes in most significant byte first, so ownNonce can rebuild it by shifting left:
  // 0x0102 ms is stored as six zero bytes, then 01 02.
  for (std::size_t i = 0; i < kNonceTimeBytes; ++i)
    bytes[i] = static_cast<unsigned char>(issued >> (8 * (kNonceTimeBytes - 1 - i)));
  unsigned int size = 0;
  // The HMAC signs time and random bytes together, so neither can be altered without the key. The
  // random part keeps two nonces made in the same millisecond distinct.
  if (RAND_bytes(bytes + kNonceTimeBytes, kNonceRandomBytes) != 1 ||
      !HMAC(EVP_sha256(), nonceKey_.data(), nonceKey_.size(), bytes, kNonceSignedBytes,
            bytes + kNonceSignedBytes, &size))
    throw std::runtime_error("cannot make a nonce");
  return hex(bytes, sizeof bytes);
}

bool HttpAuth::ownNonce(std::string_view nonce, bool& expired) const {
  const std::optional<std::string> bytes = unhex(nonce);
  // Anything that is not exactly 56 bytes once unhexed is foreign.
  if (!bytes || bytes->size() != kNonceBytes) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  unsigned char signature[32];
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), nonceKey_.data(), nonceKey_.size(), data, kNonceSignedBytes, signature,
            &size) ||
      CRYPTO_memcmp(signature, data + kNonceSignedBytes, sizeof signature) != 0)
    return false;
  uint64_t issued = 0;
  for (std::size_t i = 0; i < kNonceTimeBytes; ++i) issued = issued << 8 | data[i];
  // A nonce is expired only when it is older than the lifetime by strictly more. With 300000 ms, a
  // nonce issued at 1000 is fresh at 301000 and expired at 301001. expired is set only on a true
  // return.
  expired = steadyMs() - issued > static_cast<uint64_t>(nonceLifetime_.count());
  return true;
}

HttpAuth::Verdict HttpAuth::check(std::string_view method, std::string_view target,
                                  std::string_view authorization) const {
  // An empty or unknown header matches neither scheme and is refused.
  if (const auto basic = afterScheme(authorization, "Basic")) return checkBasic(*basic);
  if (const auto digest = afterScheme(authorization, "Digest"))
    return checkDigest(method, target, *digest);
  return Verdict::Refused;
}

HttpAuth::Verdict HttpAuth::checkBasic(std::string_view encoded) const {
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  // Base64 comes in groups of four characters; any other length, or nothing, is refused before
  // decoding.
  if (encoded.empty() || encoded.size() % 4 != 0) return Verdict::Refused;
  std::string decoded(encoded.size() / 4 * 3, '\0');
  const int size =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(encoded.data()), int(encoded.size()));
  if (size < 0) return Verdict::Refused;
  // EVP_DecodeBlock counts the bytes that padding stands for.
  const std::size_t padding = encoded.ends_with("==") ? 2 : encoded.ends_with('=') ? 1 : 0;
  // Example: "dTo=" is counted as 3 bytes, one padding character drops that to 2, and the result
  // is "u:", user u with an empty password.
  decoded.resize(std::size_t(size) - padding);
  // Only the first colon splits user from password, so a password may itself hold colons.
  const std::size_t colon = decoded.find(':');
  if (colon == std::string::npos) return Verdict::Refused;
  // Both compared whatever the first gives, so that the time says nothing.
  const bool user = sameSecret(std::string_view(decoded).substr(0, colon), credentials_.user);
  const bool password =
      sameSecret(std::string_view(decoded).substr(colon + 1), credentials_.password);
  return (user & password) ? Verdict::Accepted : Verdict::Refused;
}

HttpAuth::Verdict HttpAuth::checkDigest(std::string_view method, std::string_view target,
                                        std::string_view parameters) const {
  const auto p = digestParameters(parameters);
  if (!p) return Verdict::Refused;
  auto get = [&](const char* name) {
    const auto it = p->find(name);
    return it == p->end() ? std::string() : it->second;
  };
  // A missing parameter reads as empty, which means MD5 for algorithm and fails the checks below
  // for the others.
  const EVP_MD* md = digestAlgorithm(get("algorithm"));
  const std::string nonce = get("nonce"), nc = get("nc"), cnonce = get("cnonce");
  // Only what the challenge offers: qop "auth", our realm, and the very
  // target of this request (so that an answer cannot be moved to another).
  if (!md || get("qop") != "auth" || get("realm") != kAuthRealm || get("uri") != target ||
      nc.empty() || cnonce.empty())
    return Verdict::Refused;
  bool expired = false;
  // Foreign nonces are refused here. An expired but genuine one is only noted, to decide the
  // verdict after the credentials check.
  if (!ownNonce(nonce, expired)) return Verdict::Refused;

  // HA1 and HA2 are chained with nonce, nc, cnonce and "auth" as the client must have done. nc and
  // cnonce are taken as the client sent them.
  const std::string ha1 = hexDigest(
      md, credentials_.user + ":" + std::string(kAuthRealm) + ":" + credentials_.password);
  const std::string ha2 = hexDigest(md, std::string(method) + ":" + get("uri"));
  const std::string expected =
      hexDigest(md, ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
  const bool user = sameSecret(get("username"), credentials_.user);
  const bool response = sameSecret(get("response"), expected);
  if (!(user & response)) return Verdict::Refused;
  // Stale is told only to a client whose credentials were right.
  return expired ? Verdict::Stale : Verdict::Accepted;
}

std::vector<std::string> HttpAuth::challenges(bool stale) const {
  // One nonce serves both Digest challenges, whichever algorithm the client picks.
  const std::string fresh = nonce();
  std::vector<std::string> out;
  // SHA-256 is offered before MD5. stale=true goes on each Digest challenge, never on Basic.
  for (const char* algorithm : {"SHA-256", "MD5"})
    out.push_back("Digest realm=\"" + std::string(kAuthRealm) + "\", qop=\"auth\", algorithm=" +
                  algorithm + ", nonce=\"" + fresh + "\"" + (stale ? ", stale=true" : ""));
  out.push_back("Basic realm=\"" + std::string(kAuthRealm) + "\", charset=\"UTF-8\"");
  return out;
}

}  // namespace pelvane::sim
