// HTTP authentication for every endpoint of the stand-in: one user and
// password, by Basic or by Digest (SHA-256 or MD5, qop "auth"). Digest nonces
// are not kept: each carries the time it was made, signed with a key drawn at
// start, so memory stays the same however many are handed out, and an old
// nonce (answered "stale") is told apart from a forged one.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelvane::sim {

inline constexpr std::string_view kAuthRealm = "pelvane-sim";
// Long enough for a console's session of calls, short enough that a nonce
// seen on the wire is of little use for long.
inline constexpr std::chrono::seconds kNonceLifetime{300};

struct Credentials {
  std::string user;
  std::string password;
};

// The first line of `file`, without its line end. Throws std::runtime_error
// when the file cannot be read or that line is empty; the message never
// holds the password.
std::string ReadPasswordFile(const std::filesystem::path& file);

class HttpAuth {
 public:
  enum class Verdict { Accepted, Refused, Stale };

  explicit HttpAuth(Credentials credentials,
                    std::chrono::milliseconds nonceLifetime = kNonceLifetime);

  // Judges a request's Authorization header (empty when it has none). Stale:
  // Digest credentials that are right but whose nonce has expired.
  Verdict check(std::string_view method, std::string_view target,
                std::string_view authorization) const;
  // The WWW-Authenticate values of a refusal, Digest's first (a client takes
  // the first Digest challenge it meets, so the stronger algorithm leads),
  // with fresh nonces.
  std::vector<std::string> challenges(bool stale) const;

 private:
  std::string nonce() const;
  // Whether the nonce is one of ours; `expired` says whether it is too old.
  bool ownNonce(std::string_view nonce, bool& expired) const;
  Verdict checkBasic(std::string_view encoded) const;
  Verdict checkDigest(std::string_view method, std::string_view target,
                      std::string_view parameters) const;

  Credentials credentials_;
  std::chrono::milliseconds nonceLifetime_;
  std::array<unsigned char, 32> nonceKey_;
};

}  // namespace pelvane::sim
