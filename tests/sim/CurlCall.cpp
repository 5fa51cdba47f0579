/*
 * Sends one HTTP request through a libcurl easy handle and gathers the reply into a CurlAnswer.
 * CurlCall turns the request's fields into options: added headers, a POST body, a CA file, a key
 * pin, and credentials when an auth scheme is set. Two callbacks fill the answer's body and header
 * lines. The header callback restarts at each status line, so only the last reply of an
 * authentication exchange is kept. header() then looks values up in those lines by name, ignoring
 * case. KernelVersionCall builds a ready request from the service registry, so its SOAPAction
 * matches what the server expects.
 */
#include "tests/sim/CurlCall.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>

#include "api/soap/Registry.h"
#include "tests/sim/SoapCall.h"

namespace pelvane::test {

namespace {

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  // Returning the full byte count tells libcurl every byte was taken. Any other count makes
  // libcurl abort the transfer.
  return size * count;
}

// Keeps the header lines of the last answer only: an authentication's 401
// comes before the answer that counts.
std::size_t appendHeader(char* data, std::size_t size, std::size_t count, void* headers) {
  auto& lines = *static_cast<std::vector<std::string>*>(headers);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Each status line starts a new reply. After a 401 challenge followed by a 200, only the 200's
  // lines remain.
  if (line.starts_with("HTTP/")) lines.clear();
  // The blank line that ends the headers is left out.
  if (!line.empty()) lines.push_back(std::move(line));
  return size * count;
}

}  // namespace

std::vector<std::string> CurlAnswer::header(const std::string& name) const {
  std::vector<std::string> values;
  for (const std::string& line : headers)
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.data(), name.data(), name.size()) == 0) {
      const std::size_t start = line.find_first_not_of(' ', name.size() + 1);
      // Spaces after the colon are skipped. A value of only spaces becomes an empty string.
      values.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
  return values;
}

CurlAnswer CurlCall(const CurlRequest& request) {
  // The handle is cleaned up on every return, including early ones.
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  CurlAnswer answer;
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  // A Content-Type is only added for a POST. A GET carries just the request's own headers.
  if (!request.body.empty())
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
  // The list is only freed when the function returns, after curl_easy_perform has used it.
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                               curl_slist_free_all);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // "*" exempts every host from proxying, so proxy settings in the environment cannot redirect the
  // calls.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (!request.body.empty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
  }
  // Without caFile or pin, libcurl's default certificate checks apply.
  if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
  if (!request.pin.empty()) curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, request.pin.c_str());
  if (request.auth != 0) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, request.auth);
    curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, appendHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer.headers);

  answer.code = curl_easy_perform(c);
  // Prefers the error buffer's detail and falls back to libcurl's generic text for the code.
  answer.error = error[0] ? error : curl_easy_strerror(CURLcode(answer.code));
  // The status stays 0 when no reply arrived, for example after a connection failure.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

CurlRequest KernelVersionCall(const SimProcess& sim) {
  // The SOAPAction comes from the registry entry for GetKernelVersion. The server is then sent the
  // value it is registered under.
  const ServiceRegistration& kernel = *Registry::instance().serviceByName("IIPSSimpleKernel");
  return {.url = sim.url("IIPSSimpleKernel"),
          .body = envelope(R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)"),
          .headers = {"SOAPAction: \"" + Registry::soapAction(kernel, "GetKernelVersion") + "\""}};
}

}  // namespace pelvane::test
