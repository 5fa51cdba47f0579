// Checks that every text of a form can be read whole: labels, check boxes,
// buttons and group box captions, each inside its control and each control
// inside its parent. Measured with the style's own content rectangles, as
// painting sees them.
#pragma once

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace pelvane::test {

// Makes the forms' fonts resolve to DejaVu Sans, the one family every
// machine we set up has, while it lives.
class DejaVuOnly {
 public:
  DejaVuOnly() {
    for (const QString& family : kFamilies) {
      saved_.append(QFont::substitutes(family));
      QFont::removeSubstitutions(family);
      QFont::insertSubstitution(family, QStringLiteral("DejaVu Sans"));
    }
  }
  ~DejaVuOnly() {
    for (qsizetype i = 0; i < kFamilies.size(); ++i) {
      QFont::removeSubstitutions(kFamilies[i]);
      QFont::insertSubstitutions(kFamilies[i], saved_[i]);
    }
  }
  DejaVuOnly(const DejaVuOnly&) = delete;
  DejaVuOnly& operator=(const DejaVuOnly&) = delete;

 private:
  const QStringList kFamilies{QStringLiteral("Tahoma"), QStringLiteral("MS Sans Serif")};
  QList<QStringList> saved_;
};

namespace detail {

inline QString Describe(const QWidget& w, const QString& why) {
  return w.objectName() + ": " + why;
}

inline QStyleOptionButton ButtonOption(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  return option;
}

inline int TextWidth(const QWidget& w, const QString& text) {
  return w.fontMetrics().horizontalAdvance(text);
}

}  // namespace detail

// Every control of `form` whose text is cut, with the reason; empty when all
// fit. The form must have been shown, so that its pages have their size.
inline QStringList CutTexts(const QWidget& form) {
  using namespace detail;
  QStringList cut;
  auto inside = [&](const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    if (parent && w.isVisibleTo(parent) && !parent->rect().contains(w.geometry()))
      cut << Describe(w, "reaches beyond its parent");
  };
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    if (!room.contains(label->fontMetrics().boundingRect(room, flags, label->text())))
      cut << Describe(*label, "text larger than the label");
    inside(*label);
  }
  for (const QCheckBox* box : form.findChildren<QCheckBox*>()) {
    const QStyleOptionButton option = ButtonOption(*box);
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    if (TextWidth(*box, box->text()) > room.width())
      cut << Describe(*box, "text wider than the check box");
    inside(*box);
  }
  for (const QPushButton* button : form.findChildren<QPushButton*>()) {
    const QStyleOptionButton option = ButtonOption(*button);
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QVariant spacing = button->property("spacing");
    const int picture = button->icon().isNull() ? 0
                                                : button->iconSize().width() +
                                                      (spacing.isValid() ? spacing.toInt() : 4);
    if (TextWidth(*button, button->text()) + picture > room.width())
      cut << Describe(*button, "caption wider than the button");
    inside(*button);
  }
  for (const QGroupBox* group : form.findChildren<QGroupBox*>()) {
    if (TextWidth(*group, group->title()) > group->width())
      cut << Describe(*group, "caption wider than the group box");
    inside(*group);
  }
  return cut;
}

}  // namespace pelvane::test
