// `messages`: a message session on the server, its messages printed as they
// come, one line each; with --follow until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "api/MessageSessionClient.h"
#include "api/json/JsonValues.h"
#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "api/soap/XSDateTime.h"
#include "cli/Commands.h"
#include "cli/ServerProxy.h"
#include "cli/TerminalText.h"

namespace pelvane::cli {

using json::Json;

namespace {

constexpr auto kPollInterval = std::chrono::seconds(1);

struct MessagesOptions {
  std::string filterType = "exclude";
  std::vector<std::string> filters;
  bool follow = false;
  bool json = false;
};

int32_t filterNumber(std::string_view text, const std::string& filter) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw UsageError("--filter: expected SENDER:MESSAGE as two whole numbers, got \"" + filter +
                     "\"");
  return value;
}

TSessionSetup sessionSetup(const MessagesOptions& options) {
  TSessionSetup setup{options.filterType == "include" ? ftIncludeFilter : ftExcludeFilter, {}};
  for (const std::string& f : options.filters) {
    const auto colon = f.find(':');
    if (colon == std::string::npos)
      throw UsageError("--filter: expected SENDER:MESSAGE, got \"" + f + "\"");
    setup.Filters.push_back({filterNumber(std::string_view(f).substr(0, colon), f),
                             filterNumber(std::string_view(f).substr(colon + 1), f)});
  }
  if (setup.FilterType == ftIncludeFilter && setup.Filters.empty())
    throw UsageError("--filter-type include lets nothing through without a --filter");
  return setup;
}

// The time stamp in milliseconds since 1970, none when the server sent none
// or a text that is no date-time.
std::optional<int64_t> timeOf(const TIPSMessage& m) {
  if (!m.TimeStamp) return std::nullopt;
  try {
    CheckXSDateTime(m.TimeStamp->Text);
    return XSDateTimeToUnixMs(m.TimeStamp->Text);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// `local`: "2026-12-15 09:30:00.125" in local time; else ISO 8601 in UTC.
std::string timeText(int64_t ms, bool local) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0));
  std::tm tm{};
  if (local)
    localtime_r(&seconds, &tm);
  else
    gmtime_r(&seconds, &tm);
  char text[40];
  const std::size_t n =
      std::strftime(text, sizeof text, local ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(text + n, sizeof text - n, local ? ".%03d" : ".%03dZ",
                static_cast<int>((ms % 1000 + 1000) % 1000));
  return text;
}

std::string codeText(int32_t code) {
  const std::string_view name = messageName(code);
  return name.empty() ? std::to_string(code) : std::to_string(code) + " " + std::string(name);
}

// Texts bare, null as nothing, anything else as JSON.
std::string dataText(const Json& data) {
  if (data.is_string()) return data.get<std::string>();
  if (data.is_null()) return {};
  return json::dumpJson(data);
}

void print(const TIPSMessage& m, bool asJson) {
  const std::optional<int64_t> time = timeOf(m);
  const Json data = json::writeJson(typeOf<Variant>(), &m.Data);
  if (asJson) {
    Json line = {{"time", time ? Json(timeText(*time, false)) : Json(nullptr)},
                 {"senderID", m.SenderID},
                 {"message", m.Message_},
                 {"data", data}};
    ShortTexts(line);
    // One line each, unlike the indented JSON of `call`.
    std::cout << TerminalJson(line.dump(-1, ' ', false, Json::error_handler_t::replace))
              << std::endl;
  } else {
    const std::string text = dataText(data);
    std::cout << (time ? timeText(*time, true) : std::string("?")) << "  " << m.SenderID << "  "
              << codeText(m.Message_) << (text.empty() ? "" : "  ") << TerminalText(text)
              << std::endl;
  }
}

// SIGINT and SIGTERM end a --follow: they abort the call in flight and wake
// the wait between polls.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this] {
      int signal = 0;
      sigwait(&signals_, &signal);
      {
        std::lock_guard lock(mutex_);
        stopped_ = true;
      }
      abort_.Abort();
      wake_.notify_all();
    });
  }
  ~StopSignals() {
    {
      // Wakes the waiting thread when no signal came.
      std::lock_guard lock(mutex_);
      if (!stopped_) pthread_kill(thread_.native_handle(), SIGTERM);
    }
    thread_.join();
  }

  TCallAbort& abort() { return abort_; }
  // Waits `interval`; false when a signal came.
  bool wait(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, interval, [this] { return stopped_; });
  }

 private:
  sigset_t signals_;
  TCallAbort abort_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread thread_;
};

// One poll, its messages printed; false when the server had lost the session.
bool poll(TMessageSessionClient& session, bool asJson) {
  const TMessagePoll result = session.Poll();
  for (const auto& m : result.messages)
    if (m) print(*m, asJson);
  return !result.lost;
}

void follow(TMessageSessionClient& session, bool asJson) {
  StopSignals stop;
  TCallAbort::Scope scope(stop.abort());
  bool failing = false;
  do {
    try {
      if (!poll(session, asJson)) {
        std::cerr << "pelvane-cli: the message session was lost; starting a new one (messages "
                     "in between are lost)"
                  << std::endl;
        continue;
      }
      if (failing) std::cerr << "pelvane-cli: reading messages again" << std::endl;
      failing = false;
    } catch (const EAbort&) {
      return;
    } catch (const Exception& e) {
      // One report per run of failures, not one a second.
      if (!failing) std::cerr << TerminalText(e.what()) << "; trying again" << std::endl;
      failing = true;
    }
  } while (stop.wait(kPollInterval));
}

void run(const MessagesOptions& options, const ConnectionOptions& connection) {
  TSessionSetup setup = sessionSetup(options);  // a bad command line sends nothing
  TMessageSessionClient session(
      Bind<IIPSSOAPServer>(makeProxy(connection, IIPSSOAPServer::Service().name, 0)),
      std::move(setup));
  if (options.follow) return follow(session, options.json);
  try {
    // What arrives within one poll interval after the session starts.
    bool kept = poll(session, options.json);
    if (kept) {
      std::this_thread::sleep_for(kPollInterval);
      kept = poll(session, options.json);
    }
    if (!kept) {
      std::cerr << "pelvane-cli: the message session was lost\n";
      throw CLI::RuntimeError(1);
    }
  } catch (const Exception& e) {
    std::cerr << failureText(e, connection) << "\n";
    throw CLI::RuntimeError(1);
  }
}

}  // namespace

void addMessagesCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection) {
  CLI::App* cmd = app.add_subcommand(
      "messages",
      "Start a message session and print its messages, one line each: local time, sender ID,\n"
      "message code (with its name when known) and data. Without --follow it prints what\n"
      "arrives within a second; with --follow it polls once a second until Ctrl+C, and\n"
      "starts a new session when the server has lost the old one.");
  auto options = std::make_shared<MessagesOptions>();
  cmd->add_option("--filter-type", options->filterType,
                  "include: only messages a filter matches; exclude: all but those")
      ->check(CLI::IsMember({"include", "exclude"}))
      ->capture_default_str();
  cmd->add_option("--filter", options->filters,
                  "SENDER:MESSAGE, repeatable; 0 for either matches any sender or any code");
  cmd->add_flag("--follow,-f", options->follow, "keep polling until interrupted");
  cmd->add_flag("--json", options->json,
                "one JSON object per line: time (ISO 8601, UTC), senderID, message, data");
  // The connection options are the application's.
  cmd->fallthrough();
  cmd->footer(
      "Connection options (--host, --port, --connect-timeout, --timeout, --trace,\n"
      "--show-secrets): see pelvane-cli --help.");
  cmd->callback([options, connection] { run(*options, *connection); });
}

}  // namespace pelvane::cli
