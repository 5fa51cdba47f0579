/*
 * Turns server text into a QString that is cut to kLongestShownText bytes and escaped, either for
 * one line or for a box of lines.
 */
#include "console/ServerText.h"

#include "api/soap/ShownText.h"
#include "api/soap/Text.h"

namespace pelvane {

QString ShownLine(std::string_view utf8) {
  return QString::fromStdString(LineText(utf8, kLongestShownText));
}

QString ShownLines(std::string_view utf8) {
  return QString::fromStdString(LinesText(ShortText(utf8, kLongestShownText)));
}

}  // namespace pelvane
