// Proxy calls in a loop while the stand-in is frozen (SIGSTOP), thawed, killed
// in the middle of writing its state and started again on the same port. Every
// call answers correctly or fails with a clear error within its deadline; the
// first call after the stand-in is back succeeds; the state file never holds
// half of a settings write.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16_t kInstance = 23456;
constexpr auto kCallTimeout = std::chrono::seconds(2);
// Time beyond the deadline for the transport to notice it and return.
constexpr auto kLateness = std::chrono::seconds(3);
// A long script text makes each state write last long enough to be cut.
constexpr std::size_t kScriptSize = 2 << 20;

// Settings numbered `k` in every text field, so a mix of two writes shows.
void Number(TQuillfernSettings& s, int k) {
  const std::u16string n{u'#', char16_t(u'0' + k / 10 % 10), char16_t(u'0' + k % 10)};
  s.Sender = u"sender" + n;
  s.SMTPHost = u"host" + n;
  s.SMTPPort = k;
  s.PSScript = std::u16string(kScriptSize, char16_t(u'a' + k % 26));
}

bool Consistent(const TQuillfernSettings& s) {
  TQuillfernSettings expected;
  Number(expected, s.SMTPPort);
  return s.Sender == expected.Sender && s.SMTPHost == expected.SMTPHost &&
         s.PSScript == expected.PSScript;
}

struct Outcome {
  Clock::time_point start, end;
  bool ok;
  std::string error;
};

// Calls SetSettings and GetSettings in turn until stopped, recording each.
class CallLoop {
 public:
  explicit CallLoop(const std::string& host, int port) {
    ServerHost = host;
    ServerPort = port;
    auto rio = CreateServiceProxy("IIPSQuillfern", kInstance);
    rio->Transport().SetConnectTimeout(std::chrono::seconds(1));
    rio->Transport().SetReceiveTimeout(std::chrono::seconds(1));
    rio->Transport().SetCallTimeout(kCallTimeout);
    module_ = Bind<IIPSQuillfern>(rio);
    thread_ = std::thread([this] { Run(); });
  }
  ~CallLoop() { Stop(); }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<Outcome> Outcomes() const {
    std::lock_guard lock(mutex_);
    return outcomes_;
  }
  // The first call that started after `since` and has ended (the first failed
  // one when `failed`); none when there is none within a minute.
  std::optional<Outcome> Next(Clock::time_point since, bool failed = false) const {
    for (const auto giveUp = Clock::now() + std::chrono::minutes(1); Clock::now() < giveUp;) {
      for (const Outcome& o : Outcomes())
        if (o.start > since && (!failed || !o.ok)) return o;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  template <class F>
  void Record(F call) {
    Outcome o{.start = Clock::now()};
    try {
      o.ok = call();
    } catch (const Exception& e) {
      o.ok = false;
      o.error = e.what();
    }
    o.end = Clock::now();
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(o));
  }

  void Run() {
    for (int k = 1; !stop_; ++k) {
      TQuillfernSettings settings;
      Number(settings, k);
      Record([&] {
        module_->SetSettings(&settings);
        return true;
      });
      Record([&] {
        const std::unique_ptr<TQuillfernSettings> back = module_->GetSettings();
        EXPECT_TRUE(back && Consistent(*back) && back->SMTPPort <= k);
        return back && Consistent(*back);
      });
    }
  }

  std::shared_ptr<IIPSQuillfern> module_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Outcome> outcomes_;
  std::thread thread_;
};

}  // namespace

TEST(FaultSurvival, CallsEndCorrectlyOrClearlyAcrossStopsKillsAndRestarts) {
  const std::filesystem::path state = std::filesystem::temp_directory_path() /
                                      ("pelvane-survival-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(state);
  auto sim =
      std::make_unique<test::SimProcess>(std::vector<std::string>{"--state", state.string()});
  const std::string port = std::to_string(sim->port());
  CallLoop loop(sim->host(), sim->port());
  const auto succeedsNext = [&loop] {
    const std::optional<Outcome> next = loop.Next(Clock::now());
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->ok) << next->error;
  };
  succeedsNext();

  // Frozen: connections are still accepted, nothing is answered.
  ::kill(sim->pid(), SIGSTOP);
  const std::optional<Outcome> frozen = loop.Next(Clock::now(), true);
  ASSERT_TRUE(frozen);
  EXPECT_NE(frozen->error.find(" - URL:" + sim->url("IIPSQuillfern")), std::string::npos)
      << frozen->error;
  ::kill(sim->pid(), SIGCONT);
  succeedsNext();

  // Killed at a different point of its work each round, settings writes included.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 170 * round));
    sim->stop(SIGKILL);
    ASSERT_TRUE(loop.Next(Clock::now(), true));
    // Comes up only when the state file loads.
    sim = std::make_unique<test::SimProcess>(
        std::vector<std::string>{"--port", port, "--state", state.string()});
    succeedsNext();
  }
  loop.Stop();

  const std::vector<Outcome> outcomes = loop.Outcomes();
  std::size_t failures = 0;
  for (const Outcome& o : outcomes) {
    if (o.ok) continue;
    ++failures;
    EXPECT_FALSE(o.error.empty());
    EXPECT_LE(o.end - o.start, kCallTimeout + kLateness) << o.error;
  }
  EXPECT_GT(failures, 0u);
  EXPECT_GT(outcomes.size() - failures, 6u);
  sim.reset();
  std::filesystem::remove(state);
}
