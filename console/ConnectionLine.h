// A line in a window's header that says whether the window has its server:
// "Connecting to HOST:PORT...", "Not connected to HOST:PORT — F5 to retry",
// once connected whether the connection is encrypted ("https, certificate
// trusted" or "http, not encrypted"), and "HOST:PORT is back — F5 to reload"
// when the server answers again while the user's changes stand; and, beside
// it, when the settings were last saved, or that they were changed since.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTime;
class QWidget;

namespace pelvane {

class TConnectionLine : public QObject {
 public:
  // Stands at the right of `header`, level with its last line, and follows
  // its width. The target named is the current connection target.
  explicit TConnectionLine(QWidget& header);

  void ShowConnecting();
  // `reason` is the error that ended the last try; it shows as a tip.
  void ShowNotConnected(const QString& reason);
  void ShowConnected();
  void ShowBack();

  void ShowSaved(const QTime& at);
  // `fields` names the changed fields; it shows as a tip.
  void ShowChanged(const QString& fields);
  void ClearSaved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Line {
    QLabel* label;
    QString text;
    QString tip;
  };
  void Set(Line& line, const QString& text, const QString& tip = QString());
  void Place();

  QWidget& header_;
  Line state_;
  Line saved_;
};

}  // namespace pelvane
