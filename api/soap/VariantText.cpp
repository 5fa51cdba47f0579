/*
 * Maps a one-value variant onto an XML Schema type name and its wire text. variantText switches on
 * the variant's kind, narrows the integer it reads to that kind's width before printing, and hands
 * floats, strings, dates and byte arrays to helpers. The local base64 packs each three bytes into
 * four alphabet letters with '=' padding. localDateTime splits milliseconds into seconds and a
 * non-negative remainder before it formats local time with its offset.
 */
#include "api/soap/VariantText.h"

#include <cstdio>
#include <ctime>
#include <span>

#include "api/soap/Errors.h"
#include "api/soap/FloatText.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

std::string base64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Whole three-byte groups only; with 5 bytes one group runs at i=0 and the loop stops at i=3,
  // leaving rest=2.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // One leftover byte 0x4D gives n=0x4D0000, so the letters at indexes 19 and 16, then "==".
    const uint32_t n = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// "YYYY-MM-DDThh:mm:ss.zzz" in local time, then "+hh:mm", "-hh:mm" or "Z".
std::string localDateTime(int64_t msSinceEpochUtc) {
  int64_t seconds = msSinceEpochUtc / 1000;
  int64_t ms = msSinceEpochUtc % 1000;
  // Floors toward the past so the fraction stays within 0 to 999: -1500 gives seconds -1 and ms
  // -500, adjusted to seconds -2 and ms 500.
  if (ms < 0) ms += 1000, --seconds;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                        static_cast<int>(ms));
  // tm_gmtoff is in seconds; 5400 gives 90 minutes, written "+01:30", and -5400 gives "-01:30".
  const long offsetMinutes = local.tm_gmtoff / 60;
  if (offsetMinutes == 0) {
    std::snprintf(buf + n, sizeof buf - n, "Z");
  } else {
    const long m = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::snprintf(buf + n, sizeof buf - n, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', m / 60,
                  m % 60);
  }
  return buf;
}

}  // namespace

VariantText variantText(const Variant& v) {
  // Read once for every integral kind; the casts below wrap to the kind's width, so a Short
  // holding 70000 prints 4464.
  const int64_t i = v.asInteger();
  switch (v.type()) {
    case Variant::Type::Short:
      return {"short", std::to_string(static_cast<int16_t>(i))};
    case Variant::Type::Int:
      return {"int", std::to_string(static_cast<int32_t>(i))};
    case Variant::Type::Float:
      return {"float", floatText(v.asReal())};
    case Variant::Type::Double:
      return {"double", floatText(v.asReal())};
    case Variant::Type::Date:
      return {"dateTime", localDateTime(i)};
    case Variant::Type::String:
      return {"string", toUtf8(v.asString())};
    case Variant::Type::Boolean:
      // Any non-zero integer counts as true.
      return {"boolean", i ? "true" : "false"};
    case Variant::Type::Byte:
      return {"byte", std::to_string(static_cast<int8_t>(i))};
    case Variant::Type::UByte:
      return {"unsignedByte", std::to_string(static_cast<uint8_t>(i))};
    case Variant::Type::UShort:
      return {"unsignedShort", std::to_string(static_cast<uint16_t>(i))};
    case Variant::Type::UInt:
      return {"unsignedInt", std::to_string(static_cast<uint32_t>(i))};
    case Variant::Type::Long:
      return {"long", std::to_string(i)};
    case Variant::Type::Bytes:
      return {"base64Binary", base64(v.asBytes())};
    case Variant::Type::Empty:
    case Variant::Type::Null:
    case Variant::Type::Array:
      break;
  }
  // Reached by Empty, Null, Array and any kind outside the switch; the message carries the kind's
  // number.
  throw ETypeRegistryException("Nicht unterstützter Variant-Typ " +
                               std::to_string(static_cast<int>(v.type())));
}

}  // namespace pelvane
