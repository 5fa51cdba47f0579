/*
 * Resolves the prefixed names of a parsed request to owned (namespace, local name) pairs through
 * the held scopes, and finds attributes and nil markers by their resolved names. xmlTypeOf maps
 * each declared type to the XML type its values travel under.
 */
#include "sim/WireText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "api/soap/Text.h"

namespace pelvane::sim {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // " 42\n" gives "42"; text of white space alone gives an empty view.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max) {
  text = trim(text);
  // std::from_chars does not take a leading '+', so it is removed here, and "+7" reads as 7.
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed, so "12abc" and "" are refused, as is a number outside
  // int64_t.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<bool> parseBoolean(std::string_view text) {
  text = trim(text);
  if (text == "1" || EqualsIgnoreCase(text, "true")) return true;
  if (text == "0" || EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<double> parseDouble(std::string_view text) {
  const std::string s(trim(text));
  // These spellings match in any letter case, and the exact spelling is checked, so "INF" matches
  // but "INFINITY" does not.
  if (EqualsIgnoreCase(s, "NaN")) return std::nan("");
  if (EqualsIgnoreCase(s, "INF")) return HUGE_VAL;
  if (EqualsIgnoreCase(s, "-INF")) return -HUGE_VAL;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // Round to 15 significant digits first, then choose the notation.
  char buf[40];
  // "%.14e" rounds to 15 significant digits. For 1234567.25 it gives "1.23456725000000e+06":
  // exponent 6 and, with trailing zeros dropped, digits "123456725".
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string_view all(buf);
  const auto e = all.find('e');
  const int exponent = std::atoi(buf + e + 1);
  std::string digits;
  for (char c : all.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const std::string sign = value < 0 ? "-" : "";

  // Positional notation is used for magnitudes from 0.00001 up to exponent 14. In the example
  // above there are 7 integer digits, so the result is "1234567.25". For 0.5, exponent -1 gives
  // "0.5".
  if (std::fabs(value) >= 0.00001 && exponent < 15) {
    std::string out;
    if (exponent < 0) {
      out = "0." + std::string(-exponent - 1, '0') + digits;
    } else {
      const auto intDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        out = digits + std::string(intDigits - digits.size(), '0');
      } else {
        out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
      }
    }
    return sign + out;
  }
  // Otherwise the result is a mantissa plus "E": 1e20 gives "1E20" and 1.5e-7 gives "1.5E-7".
  std::string mantissa = digits.substr(0, 1);
  if (digits.size() > 1) mantissa += "." + digits.substr(1);
  return sign + mantissa + "E" + std::to_string(exponent);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string encodeBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Every 3 bytes make 4 characters. A final group of 1 byte ends in "==" and a group of 2 bytes
  // ends in "=", so 2 bytes encode to 3 characters plus "=".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(bytes[i]) << 16) |
                       (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
  std::vector<uint8_t> out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    // Padding and white space are skipped wherever they appear, and bits left over at the end that
    // make less than a byte are dropped.
    if (c == '=' || c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    // The length of 64 leaves out the array's terminating NUL, so a '\0' in the text is refused.
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (!at) return std::nullopt;
    buffer = (buffer << 6) | uint32_t(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::optional<int64_t> parseDateTime(std::string_view text) {
  const std::string s(trim(text));
  std::tm tm{};
  int consumed = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6)
    return std::nullopt;
  // std::tm counts years from 1900 and months from 0. timegm reads the fields as UTC.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  int64_t ms = int64_t(timegm(&tm)) * 1000;
  std::string_view rest = std::string_view(s).substr(consumed);
  if (rest.starts_with('.')) {
    // Fraction digits weigh 100, 10 and 1 ms, and later digits add nothing. For example, ".25"
    // adds 250 ms.
    int64_t scale = 100;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      ms += (rest.front() - '0') * scale;
      scale /= 10;
      rest.remove_prefix(1);
    }
  }
  if (rest.empty() || rest == "Z") return ms;
  int hours = 0, minutes = 0;
  if ((rest[0] != '+' && rest[0] != '-') ||
      std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &hours, &minutes) != 2)
    return std::nullopt;
  const int64_t offset = (hours * 60 + minutes) * int64_t(60000);
  // A zone of "+02:00" means local time runs ahead of UTC, so 7,200,000 ms are subtracted to get
  // UTC.
  return rest[0] == '+' ? ms - offset : ms + offset;
}

std::string formatDateTime(int64_t msSinceEpochUtc) {
  // Flooring keeps the milliseconds non-negative for times before 1970. For example, -1 ms gives
  // second -1 and 999 ms, written as 1969-12-31T23:59:59.999Z.
  const auto seconds = static_cast<std::time_t>(std::floor(msSinceEpochUtc / 1000.0));
  const auto millis = static_cast<int>(msSinceEpochUtc - int64_t(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

}  // namespace pelvane::sim
