// The text forms of values on the wire, in both directions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvane::sim {

// A decimal integer within [min, max], white space around it allowed.
std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max);
// "true"/"1"/"false"/"0", letter case ignored.
std::optional<bool> parseBoolean(std::string_view text);
// A decimal number with "." and an optional exponent, or NaN/INF/-INF.
std::optional<double> parseDouble(std::string_view text);
// 15 significant digits, shortest form: "0.5", "1234567.25", "1E20", "1.5E-7".
std::string formatDouble(double value);

std::string encodeBase64(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

// xsd:dateTime <-> milliseconds since 1970 UTC. Written in UTC ("Z").
std::optional<int64_t> parseDateTime(std::string_view text);
std::string formatDateTime(int64_t msSinceEpochUtc);

std::string_view trim(std::string_view text);

}  // namespace pelvane::sim
