// The rules of the console window, apart from its widgets: opening (looking
// up the module and reading its settings: when the window is shown, on
// "Reload", and in quiet retries while the server is away), "Apply", the
// clients refresh, which settings fields the user has changed, and what the
// header says of the server. The window shows what the session tells it;
// tests drive the session against a fake server and a fake window.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"

class QTimer;

namespace pelvane {

class TCallRunner;

// What the header says of the server.
enum class TServerLink {
  None,          // not asked yet
  Connecting,    // an opening the user waits for
  Connected,     // the last opening read the settings
  NotConnected,  // the last opening failed, or the server stopped answering
  Back,          // answering again while the pages hold the user's changes
};

// What the window shows besides the settings.
struct TSessionState {
  TServerLink link = TServerLink::None;
  std::exception_ptr whyNotConnected;  // the failure that ended the connection
  bool reading = false;                // an opening reads the settings into the pages
  bool userWaits = false;              // for an opening or "Apply" that the user started
  // The fields, by their place in the window's table, that differ from what
  // the server last gave or took.
  QList<int> changed;
  // When "Apply" last sent exactly what the pages show.
  std::optional<QTime> savedAt;

  // Nothing can be typed that a later reading would have to throw away:
  // neither while the settings are read, nor while no server answers.
  bool PagesLocked() const { return reading || link == TServerLink::NotConnected; }
  bool ApplyEnabled() const { return !reading && !userWaits; }
  bool ReloadEnabled() const { return !userWaits; }
  bool operator==(const TSessionState&) const = default;
};

// The window, as the session sees it.
class TSessionView {
 public:
  virtual ~TSessionView() = default;
  // Whether the window is still shown: an opening that ends after it was
  // closed leaves it as it is.
  virtual bool Shown() const = 0;
  // What each settings field shows now, in the order of the window's table
  // of fields.
  virtual QStringList FieldTexts() const = 0;
  virtual void ShowSettings(const QStringList& scripts, const TQuillfernSettings& settings) = 0;
  // Copies the fields into `settings` as "Apply" sends them. False when a
  // field does not convert; the window has then told the user and shown
  // the field.
  virtual bool ReadSettings(TQuillfernSettings& settings) = 0;
  // Null when the list could not be read.
  virtual void ShowClients(const TQuillfernClients* clients) = 0;
  virtual void ShowState(const TSessionState& state) = 0;
  // Whether the user lets "Reload" discard the changed fields.
  virtual bool AskDiscardChanges() = 0;
  // Tells the user why an opening they waited for failed.
  virtual void ShowError(std::exception_ptr failure) = 0;
  // Closes the error boxes that told of a server that has since answered.
  virtual void CloseErrorBoxes() = 0;
};

// How the session reaches the server.
struct TSessionServer {
  std::shared_ptr<IIPSObjectManager> objects;
  std::function<std::shared_ptr<IIPSQuillfern>(uint16_t moduleID)> bindModule;
};

// The window's own records, which the session fills and sends.
struct TSessionRecords {
  uint16_t& moduleID;
  std::shared_ptr<IIPSQuillfern>& module;
  std::unique_ptr<TQuillfernSettings>& settings;
  std::unique_ptr<TQuillfernClients>& clients;
};

class TConsoleSession : public QObject {
  Q_OBJECT

 public:
  // Makes its calls through `calls`, one at a time; runs `clientsTimer`,
  // whose ticks the window passes to RefreshClients. What the view shows
  // when the session starts counts as unchanged.
  TConsoleSession(TSessionView& view, TCallRunner& calls, TSessionServer server,
                  TSessionRecords records, QTimer& clientsTimer);

  // The window was shown: the first opening.
  void Open();
  // "Reload": an opening the user asked for; asks first when fields are changed.
  void Reload();
  // Sends what the pages show. Throws what the call threw.
  void Apply();
  void RefreshClients();
  // The user changed a field.
  void Edited();
  // The window closes: no further tick or retry, and the call in flight ends.
  void Close();

  const TSessionState& State() const { return state_; }

 signals:
  // An opening has ended, whether it completed or not: the first, a reload
  // or a retry.
  void OpeningEnded();

 private:
  // Who started an opening: the user waits for it and is told when it
  // fails; a retry is quiet.
  enum class TOpening { User, Retry };
  class TUserWait;

  void RunOpening(TOpening who);
  // The opening's calls; false when a retry found the server but left the
  // user's changes standing.
  bool Contact(TOpening who);
  // A failed call of the window: a server that does not answer is retried.
  void CallFailed(std::exception_ptr failure);
  void EndBackgroundCall();
  void Update();
  QList<int> ChangedFields() const;

  TSessionView& view_;
  TCallRunner& calls_;
  const TSessionServer server_;
  const TSessionRecords records_;
  QTimer& clients_;
  QTimer* retry_;
  // What the pages showed when the server last gave or took the settings.
  QStringList baseline_;
  TSessionState state_;
  TSessionState shown_;
  int openings_ = 0;  // counts openings; a newer one takes over
};

}  // namespace pelvane
