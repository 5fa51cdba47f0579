#include "console/ConnectionLine.h"

#include <QEvent>
#include <QLabel>
#include <QTime>

#include <algorithm>

#include "api/UIPSKernel.h"

namespace pelvane {

namespace {

// Clear of the version line at the left, level with it; the saved time
// goes up to the title's row when both lines do not fit side by side.
constexpr int kLeft = 150;
constexpr int kTop = 42;
constexpr int kTitleTop = 8;
constexpr int kRightMargin = 8;
constexpr int kSpacing = 12;

QString Target() {
  return QString::fromStdString(CurrentTarget().HostPort());
}

constexpr char kTrouble[] = "#800000";
constexpr char kQuiet[] = "#808080";

QString Encryption() {
  return CurrentTarget().Secure() ? QStringLiteral("https, certificate trusted")
                                  : QStringLiteral("http, not encrypted");
}

void SetColor(QLabel& label, const char* color) {
  label.setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

QLabel* NewLabel(QWidget& header, const char* name, const char* color) {
  auto* label = new QLabel(&header);
  label->setObjectName(QString::fromLatin1(name));
  SetColor(*label, color);
  label->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  label->hide();
  return label;
}

}  // namespace

TConnectionLine::TConnectionLine(QWidget& header)
    : QObject(&header),
      header_(header),
      state_{NewLabel(header, "LblConnection", kTrouble), {}, {}},
      saved_{NewLabel(header, "LblSaved", kQuiet), {}, {}} {
  header.installEventFilter(this);
}

void TConnectionLine::ShowConnecting() {
  SetColor(*state_.label, kTrouble);
  Set(state_, QStringLiteral("Connecting to %1...").arg(Target()));
}

void TConnectionLine::ShowNotConnected(const QString& reason) {
  SetColor(*state_.label, kTrouble);
  Set(state_, QStringLiteral("Not connected to %1 \u2014 F5 to retry").arg(Target()), reason);
}

// A call over https went through only with a certificate the system or the
// user trusts.
void TConnectionLine::ShowConnected() {
  const bool secure = CurrentTarget().Secure();
  SetColor(*state_.label, secure ? kQuiet : kTrouble);
  Set(state_, Encryption(), QString::fromStdString(CurrentTarget().Origin()));
}

// The pages still hold what the user changed, not what the server holds now.
void TConnectionLine::ShowBack() {
  SetColor(*state_.label, kTrouble);
  Set(state_, QStringLiteral("%1 is back \u2014 F5 to reload").arg(Target()), Encryption());
}

void TConnectionLine::ShowSaved(const QTime& at) {
  SetColor(*saved_.label, kQuiet);
  Set(saved_, QStringLiteral("Saved at %1").arg(at.toString(QStringLiteral("HH:mm:ss"))));
}

void TConnectionLine::ShowChanged(const QString& fields) {
  SetColor(*saved_.label, kTrouble);
  Set(saved_, QStringLiteral("Changed, not saved"), fields);
}

void TConnectionLine::ClearSaved() {
  Set(saved_, QString());
}

bool TConnectionLine::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) Place();
  return QObject::eventFilter(watched, event);
}

void TConnectionLine::Set(Line& line, const QString& text, const QString& tip) {
  line.text = text;
  line.tip = tip;
  line.label->setVisible(!text.isEmpty());
  Place();
}

// Right-aligned: the connection state at the edge, the saved time before
// it or above it. A line without room enough is shortened in the middle and
// shown whole in its tip.
void TConnectionLine::Place() {
  const int edge = header_.width() - kRightMargin;
  const auto width = [](const Line& line) {
    return line.text.isEmpty() ? 0 : line.label->fontMetrics().horizontalAdvance(line.text);
  };
  const bool sideBySide =
      state_.text.isEmpty() || width(state_) + kSpacing + width(saved_) <= edge - kLeft;
  int right = edge;
  for (Line* line : {&state_, &saved_}) {
    if (line->text.isEmpty()) continue;
    const bool above = line == &saved_ && !sideBySide;
    if (above) right = edge;
    QLabel& label = *line->label;
    const QString shown =
        label.fontMetrics().elidedText(line->text, Qt::ElideMiddle, std::max(0, right - kLeft));
    label.setText(shown);
    label.setToolTip(shown == line->text ? line->tip : (line->text + u'\n' + line->tip).trimmed());
    const QSize size = label.sizeHint();
    label.setGeometry(right - size.width(), above ? kTitleTop : kTop, size.width(), size.height());
    right -= size.width() + kSpacing;
  }
}

}  // namespace pelvane
