#include "api/soap/Transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "api/Defaults.h"
#include "api/ServerAccess.h"
#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "api/soap/RequestBody.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

constexpr const char* kUserAgent = "Pelvane SOAP/2.20";

struct CurlFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// CURLM and CURL may be the same type, so the multi handle has its own deleter.
struct CurlMultiFree {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// curl_global_init is not thread-safe; run it once before the first handle.
void InitCurl() {
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) throw std::bad_alloc();
}

std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// "120 s", "1.5 s": a time-out as the error texts name it.
std::string Seconds(std::chrono::milliseconds timeout) {
  std::string text = std::to_string(timeout.count() / 1000);
  if (const auto ms = timeout.count() % 1000) {
    char fraction[16];  // room for any int, so that no output can be cut
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms));
    text += fraction;
    while (text.back() == '0') text.pop_back();
  }
  return text + " s";
}

// A server on this machine's loopback is never reached through an HTTP
// proxy: a proxy elsewhere cannot reach it, and one that takes the request
// anyway would carry the call's passwords off the machine.
bool IsLoopback(CURLU* url) {
  char* host = nullptr;
  if (curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
  std::string_view name(host);
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  const std::string text(name);
  curl_free(host);
  in_addr v4{};
  in6_addr v6{};
  return EqualsIgnoreCase(text, "localhost") ||
         (inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127) ||
         (inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6));
}

// What one call collects from libcurl's callbacks.
struct Exchange {
  CURL* handle;
  std::size_t maxAnswer;
  std::string answer;
  std::string statusText;
  std::string realm;  // of the last authentication demand
  bool answerTooLarge = false;
};

std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* self) {
  auto& ex = *static_cast<Exchange*>(self);
  const std::size_t n = size * count;
  if (n > ex.maxAnswer - ex.answer.size()) {
    ex.answerTooLarge = true;  // also stops a chunked answer that never ends
    return 0;
  }
  if (ex.answer.empty()) {
    curl_off_t length = -1;
    curl_easy_getinfo(ex.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) ex.answer.reserve(std::min<std::size_t>(length, ex.maxAnswer));
  }
  ex.answer.append(data, n);
  return n;
}

// The realm="..." of a WWW-Authenticate or Proxy-Authenticate line, which
// the user is shown when asked for a password.
void ReadRealm(std::string_view line, std::string& realm) {
  const std::size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  if (colon == line.npos ||
      !(EqualsIgnoreCase(name, "WWW-Authenticate") || EqualsIgnoreCase(name, "Proxy-Authenticate")))
    return;
  const std::size_t start = line.find("realm=\"", colon);
  if (start == line.npos) return;
  const std::size_t end = line.find('"', start + 7);
  if (end != line.npos) realm = line.substr(start + 7, end - start - 7);
}

// Keeps the reason phrase of the status line ("HTTP/1.1 404 Not Found").
std::size_t ReadHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (!line.starts_with("HTTP/")) {
    ReadRealm(WithoutLineEnd(line), static_cast<Exchange*>(self)->realm);
    return n;
  }
  auto& statusText = static_cast<Exchange*>(self)->statusText;
  statusText.clear();
  const std::size_t code = line.find(' ');
  const std::size_t text = code == line.npos ? line.npos : line.find(' ', code + 1);
  if (text != line.npos) statusText = WithoutLineEnd(line.substr(text + 1));
  return n;
}

}  // namespace

struct THTTPTransport::State {
  std::string url;
  std::unique_ptr<CURLU, CurlFree> parsedURL;
  std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
  std::chrono::seconds receiveTimeout = kDefaultReceiveTimeout;
  std::chrono::milliseconds callTimeout = kDefaultCallTimeout;
  std::size_t maxAnswer = kDefaultMaxAnswerSize;
  std::shared_ptr<const TServerAccess> access;
  // The access settings the handle has, and the change they were read at.
  TServerAccess::Settings applied;
  uint64_t appliedGeneration = 0;
  // The header lines of the last action; rebuilt only when the action changes.
  std::string headersAction;
  std::unique_ptr<curl_slist, CurlFree> headers;
  char error[CURL_ERROR_SIZE] = {};
  // Holds the open connection between calls.
  std::unique_ptr<CURLM, CurlMultiFree> multi;
  // Declared last: the handle refers to the parsed URL and the header list.
  std::unique_ptr<CURL, CurlFree> curl;

  CURL* Handle();
  CURLcode Perform(CURL* h);
  // Closes the connection; the next call opens a new one.
  void Drop();
  void ApplyLimits();
  void ApplyAccess();
  curl_slist* Headers(const std::string& action);
  [[noreturn]] void Fail(CURLcode rc, const Exchange& ex, const std::string& action,
                         std::chrono::steady_clock::duration took) const;
};

CURL* THTTPTransport::State::Handle() {
  if (curl) return curl.get();
  InitCurl();
  curl.reset(curl_easy_init());
  if (!curl) throw std::bad_alloc();
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_CURLU, parsedURL.get());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  if (IsLoopback(parsedURL.get())) curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // HTTP/1.1 keeps the reason phrase that status errors report.
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteAnswer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeaderLine);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, TRequestBody::Read);
  curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, TRequestBody::Seek);
  ApplyLimits();
  appliedGeneration = 0;
  ApplyAccess();
  return h;
}

CURLcode THTTPTransport::State::Perform(CURL* h) {
  TCallAbort* abort = TCallAbort::Current();
  if (abort && abort->Aborted()) throw EAbort();
  if (!multi) multi.reset(curl_multi_init());
  if (!multi) throw std::bad_alloc();
  CURLM* m = multi.get();
  if (curl_multi_add_handle(m, h) != CURLM_OK) throw std::bad_alloc();
  struct Detach {
    CURLM* m;
    CURL* h;
    ~Detach() { curl_multi_remove_handle(m, h); }
  } detach{m, h};
  // The transfer is driven here rather than by curl_easy_perform so that an
  // abort from another thread ends the wait at once, not at the next
  // progress tick a second later.
  const TCallAbort::Waker waker(abort, [m] { curl_multi_wakeup(m); });
  for (;;) {
    int running = 0;
    CURLMcode mc = curl_multi_perform(m, &running);
    if (mc == CURLM_OK && !running) break;
    if (abort && abort->Aborted()) throw EAbort();
    if (mc == CURLM_OK) mc = curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    if (mc != CURLM_OK)
      throw ESOAPHTTPException(std::string(curl_multi_strerror(mc)) + " - URL:" + url);
  }
  int left = 0;
  while (const CURLMsg* msg = curl_multi_info_read(m, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) return msg->data.result;
  return CURLE_RECV_ERROR;
}

void THTTPTransport::State::Drop() {
  curl.reset();
  multi.reset();
}

void THTTPTransport::State::ApplyLimits() {
  if (!curl) return;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  // Less than one byte a second for the whole receive time-out fails the call.
  // libcurl averages the speed over the last five seconds, so a call that
  // stalls right after sending fails up to five seconds later than that.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(receiveTimeout.count()));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswer));
  // The other limits all restart with each byte; this one bounds the call.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(callTimeout.count()));
}

void THTTPTransport::State::ApplyAccess() {
  if (!access || !curl || access->Generation() == appliedGeneration) return;
  appliedGeneration = access->Generation();
  applied = access->Get();
  CURL* h = curl.get();
  const TServerAccess::Settings& a = applied;
  curl_easy_setopt(h, CURLOPT_CAINFO, a.caFile.empty() ? nullptr : a.caFile.c_str());
  curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, a.pinnedKey.empty() ? nullptr : a.pinnedKey.c_str());
  // A pinned key is the trust the user chose for a server whose certificate
  // no authority vouches for: that key and no other is accepted. With trust
  // anchors given as well, both must hold.
  const long verify = a.pinnedKey.empty() || !a.caFile.empty() ? 1L : 0L;
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verify);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, verify * 2);
  const auto credentials = [h](const std::optional<TCredentials>& c, CURLoption auth,
                               CURLoption user, CURLoption password) {
    curl_easy_setopt(h, auth, c ? CURLAUTH_BASIC | CURLAUTH_DIGEST : CURLAUTH_BASIC);
    curl_easy_setopt(h, user, c ? c->user.c_str() : nullptr);
    curl_easy_setopt(h, password, c ? c->password.c_str() : nullptr);
  };
  credentials(a.server, CURLOPT_HTTPAUTH, CURLOPT_USERNAME, CURLOPT_PASSWORD);
  credentials(a.proxy, CURLOPT_PROXYAUTH, CURLOPT_PROXYUSERNAME, CURLOPT_PROXYPASSWORD);
}

curl_slist* THTTPTransport::State::Headers(const std::string& action) {
  if (headers && headersAction == action) return headers.get();
  headers.reset();
  // The empty values remove libcurl's own Expect and Accept lines.
  for (const std::string& line :
       {"SOAPAction: \"" + action + "\"", std::string("Content-Type: text/xml"),
        std::string("Expect:"), std::string("Accept:")}) {
    curl_slist* list = curl_slist_append(headers.get(), line.c_str());
    if (!list) throw std::bad_alloc();
    if (!headers) headers.reset(list);  // later appends keep the same head
  }
  headersAction = action;
  return headers.get();
}

void THTTPTransport::State::Fail(CURLcode rc, const Exchange& ex, const std::string& action,
                                 std::chrono::steady_clock::duration took) const {
  // libcurl reports every time-out alike; the one that bounds the call is
  // named by the deadline the caller set. libcurl rounds elapsed time up to
  // whole milliseconds, so it may end the call a fraction before our clock
  // reaches the deadline.
  constexpr auto kClockSlack = std::chrono::milliseconds(10);
  const bool deadline = rc == CURLE_OPERATION_TIMEDOUT && callTimeout.count() > 0 &&
                        took + kClockSlack >= callTimeout && !ex.answerTooLarge;
  const std::string text = deadline            ? "No complete answer within " + Seconds(callTimeout)
                           : ex.answerTooLarge ? curl_easy_strerror(CURLE_FILESIZE_EXCEEDED)
                           : error[0]          ? error
                                               : curl_easy_strerror(rc);
  const std::string message =
      std::string(WithoutLineEnd(text)) + " - URL:" + url + " - SOAPAction:" + action;
  if (rc == CURLE_PEER_FAILED_VERIFICATION)
    throw ECertificateError(message, ECertificateError::TKind::Untrusted);
  if (rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
    throw ECertificateError(message, ECertificateError::TKind::KeyChanged);
  throw ESOAPHTTPException(message);
}

THTTPTransport::THTTPTransport() : state_(std::make_unique<State>()) {}

TCallDeadline THTTPTransport::CallDeadline(const std::string& soapAction) const {
  const auto timeout = state_->callTimeout;
  return TCallDeadline(timeout.count() > 0 ? std::chrono::steady_clock::now() + timeout
                                           : std::chrono::steady_clock::time_point::max(),
                       "No complete answer within " + Seconds(timeout) + " - URL:" + state_->url +
                           " - SOAPAction:" + soapAction);
}

THTTPTransport::~THTTPTransport() = default;

void THTTPTransport::SetURL(const std::string& url) {
  std::unique_ptr<CURLU, CurlFree> parsed(curl_url());
  if (!parsed) throw std::bad_alloc();
  char* scheme = nullptr;
  const bool valid = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                     curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                     (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
  curl_free(scheme);
  if (!valid)
    throw ESOAPHTTPException("Ungültige URL '" + url +
                             "' - unterstützt nur Schemata 'http' und 'https'");
  state_->Drop();  // the handle refers to the old URL
  state_->parsedURL = std::move(parsed);
  state_->url = url;
}

const std::string& THTTPTransport::URL() const {
  return state_->url;
}

void THTTPTransport::SetAccess(std::shared_ptr<const TServerAccess> access) {
  state_->access = std::move(access);
  state_->appliedGeneration = 0;
  state_->ApplyAccess();
}

void THTTPTransport::SetConnectTimeout(std::chrono::milliseconds timeout) {
  state_->connectTimeout = timeout;
  state_->ApplyLimits();
}

void THTTPTransport::SetReceiveTimeout(std::chrono::seconds timeout) {
  state_->receiveTimeout = timeout;
  state_->ApplyLimits();
}

void THTTPTransport::SetCallTimeout(std::chrono::milliseconds timeout) {
  state_->callTimeout = timeout;
  state_->ApplyLimits();
}

void THTTPTransport::SetMaxAnswerSize(std::size_t bytes) {
  state_->maxAnswer = bytes;
  state_->ApplyLimits();
}

std::string THTTPTransport::PostRequest(const std::string& soapAction, std::string_view request) {
  State& s = *state_;
  CURL* h = s.Handle();
  s.ApplyAccess();
  Exchange ex{.handle = h, .maxAnswer = s.maxAnswer};
  TRequestBody body(request);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, s.Headers(soapAction));
  // A short body goes out in one piece; a null one makes libcurl pull pieces
  // through the read callback. Either way the length is announced first.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.FitsOnePiece() ? request.data() : nullptr);
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
  curl_easy_setopt(h, CURLOPT_READDATA, &body);
  curl_easy_setopt(h, CURLOPT_SEEKDATA, &body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  s.error[0] = '\0';
  lastStatus_ = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    const CURLcode rc = s.Perform(h);
    if (rc != CURLE_OK) s.Fail(rc, ex, soapAction, std::chrono::steady_clock::now() - start);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    lastStatus_ = status;
    if (status >= 300 && status != 500) {
      const std::string message =
          ex.statusText + " (" + std::to_string(status) + ") - '" + s.url + "'";
      if (status == 401 || status == 407) {
        const auto& sent = status == 401 ? s.applied.server : s.applied.proxy;
        throw EAuthenticationRequired(message, status, ex.realm, s.access && sent.has_value());
      }
      throw ESOAPHTTPException(message, status);
    }
    const char* contentType = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType &&
        (EqualsIgnoreCase(contentType, "text/plain") || EqualsIgnoreCase(contentType, "text/html")))
      throw ESOAPHTTPException(
          std::string("Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: ") +
          contentType + " - SOAP erwartet \"text/xml\"");
  } catch (...) {
    s.Drop();
    throw;
  }
  return std::move(ex.answer);
}

}  // namespace pelvane
