// `--demo-messages`: the demo's outdoor temperature is written once a second,
// so that message readers have something to show.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/MessageSessions.h"

namespace pelvane::sim {

class DemoMessages {
 public:
  explicit DemoMessages(MessageSessions& sessions);
  // Stops the writing.
  ~DemoMessages();
  DemoMessages(const DemoMessages&) = delete;
  DemoMessages& operator=(const DemoMessages&) = delete;

 private:
  void run();

  MessageSessions& sessions_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelvane::sim
