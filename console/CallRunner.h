// Runs a window's remote calls off the GUI thread. The handler that makes a
// call still waits for its answer before its next step, but it waits in a
// local event loop, so the window repaints, moves and takes input meanwhile.
// A call that the server turns away until the user trusts its certificate
// or gives a password is made again once the user did (ServerDemands.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace pelvane {

class TCallRunner {
 public:
  // The calls of `window`, over which the runner's dialogs show. A window's
  // own calls show the wait cursor; background polling, which the user did
  // not ask for, does not.
  explicit TCallRunner(QWidget* window = nullptr, bool waitCursor = true)
      : window_(window), waitCursor_(waitCursor) {}
  // Aborts the call in flight and waits for its worker to end.
  ~TCallRunner();
  TCallRunner(const TCallRunner&) = delete;
  TCallRunner& operator=(const TCallRunner&) = delete;

  // Whether a call is in flight, or waits for the user to meet a demand of
  // its server. Handlers that would start another call ignore their input
  // while it is.
  bool Busy() const { return current_ != nullptr; }

  // Ends the call in flight, and the dialog it waits for, at once: its Run
  // throws EAbort.
  void Abort();

  // Makes `call` on a worker thread (under the wait cursor) and returns its
  // result, or throws what it threw. Throws EAbort when the call was aborted
  // or the application is quitting. Only one call runs at a time: a call may
  // start while an aborted one still waits further down the stack, and then
  // goes out once that one's worker has ended. `call` may be made again,
  // after the user met a demand of the server.
  template <class Call>
  std::invoke_result_t<Call&> Run(Call&& call) {
    using Result = std::invoke_result_t<Call&>;
    if constexpr (std::is_void_v<Result>) {
      Execute([&] { call(); });
    } else {
      std::optional<Result> result;
      Execute([&] { result.emplace(call()); });
      return std::move(*result);
    }
  }

 private:
  struct Flight;
  class DemandWait;
  void Execute(const std::function<void()>& work);

  QWidget* window_;
  bool waitCursor_;
  std::shared_ptr<Flight> current_;
};

}  // namespace pelvane
