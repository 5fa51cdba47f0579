// A request body that libcurl pulls through its read callback. Long requests
// go out in pieces of at most kMaxPiece bytes, with the total length announced
// up front, so no piece is ever larger than what a short request sends at once.
#pragma once

#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace pelvane {

class TRequestBody {
 public:
  static constexpr std::size_t kMaxPiece = 32768;

  explicit TRequestBody(std::string_view body) : body_(body) {}

  // Whether the body fits into one piece and can be handed over whole.
  bool FitsOnePiece() const { return body_.size() <= kMaxPiece; }

  // CURLOPT_READFUNCTION; `self` is the body.
  static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto& body = *static_cast<TRequestBody*>(self);
    const std::size_t piece = std::min({size * count, kMaxPiece, body.body_.size() - body.sent_});
    std::memcpy(buffer, body.body_.data() + body.sent_, piece);
    body.sent_ += piece;
    return piece;
  }

  // CURLOPT_SEEKFUNCTION: libcurl rewinds when it sends the request again on a
  // new connection.
  static int Seek(void* self, curl_off_t offset, int origin) {
    auto& body = *static_cast<TRequestBody*>(self);
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    if (offset < 0 || static_cast<std::size_t>(offset) > body.body_.size())
      return CURL_SEEKFUNC_FAIL;
    body.sent_ = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

 private:
  std::string_view body_;
  std::size_t sent_ = 0;
};

}  // namespace pelvane
