#include "api/soap/FloatText.h"

#include <charconv>
#include <cmath>

namespace pelvane {

namespace {

constexpr int kDigits = 15;

}  // namespace

std::string floatText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // negative zero too

  // to_chars ignores the locale; rounding to 15 digits happens here, so the
  // exponent below is that of the rounded value.
  char buf[32];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kDigits - 1);
  const std::string_view sci(buf, res.ptr - buf);  // "-d.ddddddddddddde+XX"
  const std::size_t e = sci.find('e');
  const bool negative = sci.front() == '-';

  std::string digits;
  for (char c : sci.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The exponent is written with a sign: "e+20", "e-07".
  int exponent = 0;
  std::from_chars(sci.data() + e + 2, sci.data() + sci.size(), exponent);
  if (sci[e + 1] == '-') exponent = -exponent;

  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < kDigits) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const auto intDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits);
      }
    }
  } else {
    out += digits.front();
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

}  // namespace pelvane
