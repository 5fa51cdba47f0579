#include "sim/HeaderGate.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pelvane::sim {

namespace {

// What a refused connection may still send before it is closed: reading it
// lets the client see the refusal instead of a reset.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kGateChunk = 16384;
// How often the deadlines are looked at: they are whole seconds.
constexpr int kTickMs = 100;

}  // namespace

bool headersComplete(std::string_view received) {
  return received.find("\r\n\r\n") != std::string_view::npos;
}

HeaderGate::HeaderGate(Limits limits, Serve serve)
    : limits_(limits),
      serve_(std::move(serve)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("cannot watch connections");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  thread_ = std::thread([this] { run(); });
}

HeaderGate::~HeaderGate() {
  stop();
  ::close(wake_);
  ::close(epoll_);
}

void HeaderGate::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // Full only when woken already.
  }
  if (thread_.joinable()) thread_.join();
}

std::size_t HeaderGate::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void HeaderGate::admit(int socket, std::string received) {
  if (headersComplete(received)) {
    // Pipelined: the next request came with the last one.
    std::unique_lock lock(mutex_);
    if (!stopped_) {
      lock.unlock();
      return serve_(socket, std::move(received));
    }
  }
  std::lock_guard lock(mutex_);
  if (stopped_) return close(socket);
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = socket;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) return close(socket);
  waiting_[socket] = {std::move(received), std::chrono::steady_clock::now()};
}

void HeaderGate::close(int socket) {
  waiting_.erase(socket);
  epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

bool HeaderGate::refuse(int socket, Waiting& w, int status, const std::string& text) {
  const std::string reason = status == 431 ? "Request Header Fields Too Large" : "Request Timeout";
  const std::string answer =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size() + 1) +
      "\r\nConnection: close\r\n\r\n" + text + "\n";
  // Small enough for the socket's buffer; a client that does not read loses it.
  if (send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return false;
  shutdown(socket, SHUT_WR);
  w.refused = true;
  w.received.clear();
  w.received.shrink_to_fit();
  w.admitted = std::chrono::steady_clock::now();
  return true;
}

bool HeaderGate::receive(int socket, Waiting& w) {
  char chunk[kGateChunk];
  for (;;) {
    const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) {
      close(socket);
      return false;
    }
    if (w.refused) continue;
    const std::size_t searchFrom = w.received.size() < 3 ? 0 : w.received.size() - 3;
    w.received.append(chunk, std::size_t(n));
    const std::size_t end = w.received.find("\r\n\r\n", searchFrom);
    if (end != std::string::npos && end + 4 <= limits_.maxBytes)
      return false;  // complete: the caller hands it on
    if (w.received.size() > limits_.maxBytes) {
      if (refuse(socket, w, 431,
                 "The request line and headers are larger than " +
                     std::to_string(limits_.maxBytes) + " bytes"))
        return true;
      close(socket);
      return false;
    }
  }
}

void HeaderGate::run() {
  epoll_event events[64];
  for (;;) {
    const int n = epoll_wait(epoll_, events, 64, kTickMs);
    std::vector<std::pair<int, std::string>> ready;
    {
      std::lock_guard lock(mutex_);
      if (stopped_) break;
      for (int i = 0; i < n; ++i) {
        const int socket = events[i].data.fd;
        const auto it = waiting_.find(socket);
        if (it == waiting_.end() || receive(socket, it->second)) continue;
        // receive() closed it, or it is complete.
        const auto complete = waiting_.find(socket);
        if (complete == waiting_.end()) continue;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
        ready.emplace_back(socket, std::move(complete->second.received));
        waiting_.erase(complete);
      }
      const auto now = std::chrono::steady_clock::now();
      std::vector<int> idle;
      for (auto& [socket, w] : waiting_) {
        const auto waited = now - w.admitted;
        if (w.refused ? waited > kDrainTime : w.received.empty() && waited > limits_.idle)
          idle.push_back(socket);
        else if (!w.refused && waited > limits_.deadline &&
                 !refuse(socket, w, 408,
                         "The request line and headers did not arrive within " +
                             std::to_string(limits_.deadline.count()) + " ms"))
          idle.push_back(socket);
      }
      for (int socket : idle) close(socket);
    }
    for (auto& [socket, received] : ready) serve_(socket, std::move(received));
  }
  std::lock_guard lock(mutex_);
  while (!waiting_.empty()) close(waiting_.begin()->first);
}

}  // namespace pelvane::sim
