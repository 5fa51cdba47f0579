/*
 * Detects the encoding of an answer's bytes and rewrites them as UTF-8 in place, so that later
 * stages see one form. ToUtf8 asks formOf for the form. A byte order mark decides first, or the
 * byte pattern of "<?" in a wide form; after that, the encoding named in the XML declaration
 * decides; with neither, the bytes count as UTF-8. Latin-1 bytes map one to one onto code points.
 * fromWide assembles UTF-16 and UTF-32 units, checking surrogates and the code point range, and
 * appendUtf8 writes each code point out.
 */
#include "api/soap/AnswerEncoding.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "api/soap/Errors.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

enum class Form { Utf8, Latin1, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// The encoding name of an XML declaration at the start of `bytes`, "" when it
// names none.
std::string_view declaredEncoding(std::string_view bytes) {
  if (!startsWith(bytes, "<?xml")) return {};
  // Without "?>" the declaration runs to the end of the buffer, since substr with npos keeps
  // everything.
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Skips the eight letters of "encoding", then any mix of whitespace and '='.
  std::size_t p = at + 8;
  while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' ||
                             decl[p] == '\n' || decl[p] == '='))
    ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
  // The closing quote must be the same character as the opening one.
  const std::size_t close = decl.find(decl[p], p + 1);
  if (close == std::string_view::npos) return {};
  return decl.substr(p + 1, close - p - 1);
}

Form formOf(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (startsWith(bytes, "\xEF\xBB\xBF"sv)) return Form::Utf8;
  // The UTF-32 little-endian mark is tested before the UTF-16 one because the UTF-16 mark is its
  // prefix.
  if (startsWith(bytes, "\xFF\xFE\0\0"sv)) return Form::Utf32Le;
  if (startsWith(bytes, "\0\0\xFE\xFF"sv)) return Form::Utf32Be;
  if (startsWith(bytes, "\xFF\xFE"sv) || startsWith(bytes, "<\0?\0"sv)) return Form::Utf16Le;
  if (startsWith(bytes, "\xFE\xFF"sv) || startsWith(bytes, "\0<\0?"sv)) return Form::Utf16Be;
  const std::string_view name = declaredEncoding(bytes);
  if (name.empty()) return Form::Utf8;
  for (std::string_view utf8 : {"utf-8"sv, "utf8"sv, "us-ascii"sv, "ascii"sv})
    if (EqualsIgnoreCase(name, utf8)) return Form::Utf8;
  for (std::string_view latin1 : {"iso-8859-1"sv, "latin1"sv})
    if (EqualsIgnoreCase(name, latin1)) return Form::Latin1;
  throw EDOMParseError("Zeichenkodierung \"" + std::string(name) + "\" wird nicht unterstützt");
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

[[noreturn]] void malformed(const char* encoding) {
  throw EDOMParseError(std::string("Ungültige ") + encoding + "-Zeichenfolge in der Antwort");
}

std::string fromLatin1(std::string_view bytes) {
  std::string out;
  // Room for one byte per input byte, plus an eighth for bytes at or above 0x80, which grow to
  // two.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

// UTF-16 or UTF-32 code units of `width` bytes; a byte order mark is dropped.
std::string fromWide(std::string_view bytes, std::size_t width, bool bigEndian) {
  const char* name = width == 2 ? "UTF-16" : "UTF-32";
  if (bytes.size() % width != 0) malformed(name);
  const auto unit = [&](std::size_t i) {
    char32_t u = 0;
    for (std::size_t k = 0; k < width; ++k) {
      // Takes the bytes from most to least significant. For example, UTF-16LE bytes 0x3C 0x00 give
      // u = 0x003C.
      const char32_t b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : width - 1 - k)]);
      u = u << 8 | b;
    }
    return u;
  };
  std::string out;
  out.reserve(bytes.size() / width);
  std::size_t i = 0;
  // A leading byte order mark is skipped, not copied into the output.
  if (bytes.size() >= width && unit(0) == 0xFEFF) i = width;
  for (; i < bytes.size(); i += width) {
    char32_t c = unit(i);
    if (width == 2 && c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a whole second unit after it.
      if (i + 2 >= bytes.size()) malformed(name);
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) malformed(name);
      // For example, 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      // Together with the loop's own step, this passes over the low surrogate just consumed.
      i += 2;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      malformed(name);
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace

// UTF-8 input, including any byte order mark, is left exactly as it is and is not checked.
void ToUtf8(std::string& bytes) {
  switch (formOf(bytes)) {
    case Form::Utf8:
      return;
    case Form::Latin1:
      bytes = fromLatin1(bytes);
      return;
    case Form::Utf16Le:
      bytes = fromWide(bytes, 2, false);
      return;
    case Form::Utf16Be:
      bytes = fromWide(bytes, 2, true);
      return;
    case Form::Utf32Le:
      bytes = fromWide(bytes, 4, false);
      return;
    case Form::Utf32Be:
      bytes = fromWide(bytes, 4, true);
      return;
  }
}

}  // namespace pelvane
