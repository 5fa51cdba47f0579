#include "console/Keyring.h"

#include <QEventLoop>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include "api/soap/Errors.h"
#include "console/ServerDemands.h"

namespace pelvane {

namespace {

struct Outcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorText;
  QString text;
};

// Starts `job`, which deletes itself once finished, and waits for it. When
// the call is aborted meanwhile the job goes on alone.
Outcome RunJob(QKeychain::Job* job, TDemandWait& wait) {
  Outcome outcome;
  bool finished = false;
  QEventLoop loop;
  // Tied to the loop: a job that finishes after the wait was left finds nobody.
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
    outcome.error = done->error();
    outcome.errorText = done->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
      outcome.text = read->textData();
    finished = true;
    loop.quit();
  });
  job->start();
  const QPointer<QEventLoop> waiting(&loop);
  wait.Wait([&] { loop.exec(); },
            [waiting] {
              if (waiting) waiting->quit();
            });
  // The loop ends early only when the application quits.
  if (!finished) throw EAbort();
  return outcome;
}

QString Failure(const Outcome& outcome) {
  return outcome.error == QKeychain::NoError ? QString() : outcome.errorText;
}

}  // namespace

TKeyringRead ReadPassword(const QString& origin, TDemandWait& wait) {
  auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService));
  job->setKey(origin);
  const Outcome outcome = RunJob(job, wait);
  if (outcome.error == QKeychain::NoError) return {outcome.text, {}};
  if (outcome.error == QKeychain::EntryNotFound) return {};
  return {std::nullopt, outcome.errorText};
}

QString WritePassword(const QString& origin, const QString& password, TDemandWait& wait) {
  auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
  job->setKey(origin);
  job->setTextData(password);
  return Failure(RunJob(job, wait));
}

QString DeletePassword(const QString& origin, TDemandWait& wait) {
  auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kKeyringService));
  job->setKey(origin);
  const Outcome outcome = RunJob(job, wait);
  return outcome.error == QKeychain::EntryNotFound ? QString() : Failure(outcome);
}

}  // namespace pelvane
