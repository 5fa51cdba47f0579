/*
 * Holds connections on one epoll thread until their request line and headers have fully arrived,
 * then hands each link and its bytes to serve_. admit registers a link, or passes it straight on
 * when its bytes already hold a complete header block. run wakes every 100 ms and reads ready
 * sockets through pump. It ends idle connections that have sent nothing, answers a late header
 * block with 408 and an oversized one with 431. A refused connection is kept for a second to drain
 * before it ends, and serve_ is always called outside mutex_.
 */
#include "sim/HeaderGate.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>

namespace pelvane::sim {

namespace {

// What a refused connection may still send before it is ended: reading it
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
  // The eventfd only wakes epoll_wait; it is written by stop and never read.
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
  // The joinable check lets stop run twice, once explicitly and again from the destructor.
  if (thread_.joinable()) thread_.join();
}

std::size_t HeaderGate::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void HeaderGate::admit(std::unique_ptr<Link> link, std::string received) {
  Ready ready;
  {
    std::lock_guard lock(mutex_);
    // After stop the link is destroyed here along with its unique_ptr.
    if (stopped_) return;  // the link ends here
    if (headersComplete(received)) {
      // Pipelined: the next request came with the last one.
      ready.emplace_back(std::move(link), std::move(received));
    } else {
      const int socket = link->socket();
      // The reference is taken before the link is moved into the map.
      Link& added = *link;
      waiting_[socket] = {std::move(link), std::move(received), std::chrono::steady_clock::now()};
      // TLS may hold the next request's bytes already, where no poll sees them.
      if (!watch(socket, added, EPOLL_CTL_ADD))
        end(socket);
      else if (added.buffered())
        pump(socket, ready);
    }
  }
  for (auto& [link, bytes] : ready) serve_(std::move(link), std::move(bytes));
}

bool HeaderGate::watch(int socket, const Link& link, int operation) {
  epoll_event event{};
  // The interest follows what the link waits for, so a TLS handshake that must write is watched
  // for EPOLLOUT. EPOLLRDHUP reports a peer close.
  event.events = (link.waitsFor() == Link::Wait::Write ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP;
  event.data.fd = socket;
  return epoll_ctl(epoll_, operation, socket, &event) == 0;
}

void HeaderGate::end(int socket) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  waiting_.erase(socket);
}

bool HeaderGate::refuse(Waiting& w, int status, const std::string& text) {
  const std::string reason = status == 431 ? "Request Header Fields Too Large" : "Request Timeout";
  const std::string answer =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size() + 1) +
      "\r\nConnection: close\r\n\r\n" + text + "\n";
  // Small enough for the socket's buffer; a client that does not read loses it.
  if (w.link->write(answer.data(), answer.size()) != ssize_t(answer.size())) return false;
  w.link->endWriting();
  // A refused entry stays in waiting_ to drain, and its buffer is freed.
  w.refused = true;
  w.received.clear();
  w.received.shrink_to_fit();
  // Resetting admitted starts the one-second drain clock.
  w.admitted = std::chrono::steady_clock::now();
  return true;
}

bool HeaderGate::receive(Waiting& w, bool& complete) {
  char chunk[kGateChunk];
  for (;;) {
    const ssize_t n = w.link->read(chunk, sizeof chunk);
    // A negative read means nothing is available yet, so the link keeps waiting. Zero means the
    // peer closed, and the caller ends it.
    if (n < 0) return true;
    if (n == 0) return false;
    // Input on a refused link is read and discarded.
    if (w.refused) continue;
    // The search starts three bytes back, so a terminator split across chunks is still found, for
    // example "\r\n\r" followed by "\n".
    const std::size_t searchFrom = w.received.size() < 3 ? 0 : w.received.size() - 3;
    w.received.append(chunk, std::size_t(n));
    const std::size_t end = w.received.find("\r\n\r\n", searchFrom);
    // The block counts as complete only if it ends within maxBytes. Otherwise the size already
    // exceeds the limit and the next check refuses it. Bytes after the terminator stay in received
    // for the worker.
    if (end != std::string::npos && end + 4 <= limits_.maxBytes) {
      complete = true;
      return true;
    }
    if (w.received.size() > limits_.maxBytes)
      return refuse(w, 431,
                    "The request line and headers are larger than " +
                        std::to_string(limits_.maxBytes) + " bytes");
  }
}

void HeaderGate::pump(int socket, Ready& ready) {
  const auto it = waiting_.find(socket);
  if (it == waiting_.end()) return;
  Waiting& w = it->second;
  bool complete = false;
  if (!receive(w, complete)) return end(socket);
  if (complete) {
    // The socket leaves epoll before a worker takes the link, so the gate no longer reacts to it.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    ready.emplace_back(std::move(w.link), std::move(w.received));
    waiting_.erase(it);
    return;
  }
  // A TLS handshake may wait to write.
  if (!watch(socket, *w.link, EPOLL_CTL_MOD)) end(socket);
}

void HeaderGate::run() {
  epoll_event events[64];
  for (;;) {
    const int n = epoll_wait(epoll_, events, 64, kTickMs);
    Ready ready;
    {
      std::lock_guard lock(mutex_);
      if (stopped_) break;
      for (int i = 0; i < n; ++i)
        if (events[i].data.fd != wake_) pump(events[i].data.fd, ready);
      const auto now = std::chrono::steady_clock::now();
      std::vector<int> done;
      for (auto& [socket, w] : waiting_) {
        const auto waited = now - w.admitted;
        // A refused link ends after the drain time, and one with nothing received ends after the
        // idle limit. Any other link past the deadline gets a 408, and it ends if that answer
        // cannot be written in one piece.
        if (w.refused ? waited > kDrainTime : w.received.empty() && waited > limits_.idle)
          done.push_back(socket);
        else if (!w.refused && waited > limits_.deadline &&
                 !refuse(w, 408,
                         "The request line and headers did not arrive within " +
                             std::to_string(limits_.deadline.count()) + " ms"))
          done.push_back(socket);
      }
      // Ending is deferred because end erases from the map being iterated.
      for (int socket : done) end(socket);
    }
    for (auto& [link, received] : ready) serve_(std::move(link), std::move(received));
  }
  std::lock_guard lock(mutex_);
  // On stop, links still waiting are destroyed along with the map.
  for (auto& [socket, w] : waiting_) epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  waiting_.clear();
}

}  // namespace pelvane::sim
