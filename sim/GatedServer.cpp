#include "sim/GatedServer.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "sim/Connections.h"

namespace pelvane::sim {

namespace {

constexpr std::size_t kStreamChunk = 16384;

// A connection's link for one request, beginning with what the gate read.
class GatedStream final : public httplib::Stream {
 public:
  GatedStream(Link& link, std::string received, time_t readSeconds, time_t writeSeconds)
      : link_(link),
        buffer_(std::move(received)),
        readMs_(int(readSeconds * 1000)),
        writeMs_(int(writeSeconds * 1000)) {}

  bool is_readable() const override {
    return pos_ < buffer_.size() || link_.buffered() || ready(POLLIN, readMs_);
  }
  bool is_writable() const override { return ready(POLLOUT, writeMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == buffer_.size()) {
      // Large reads (bodies) go straight to the caller; the library reads
      // header lines a byte at a time, which a buffer serves.
      if (size >= kStreamChunk) return receive(ptr, size);
      buffer_.resize(kStreamChunk);
      pos_ = 0;
      const ssize_t n = receive(buffer_.data(), buffer_.size());
      buffer_.resize(std::max<ssize_t>(n, 0));
      if (n <= 0) return n;
    }
    const std::size_t n = std::min(size, buffer_.size() - pos_);
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      const ssize_t n = link_.write(ptr, size);
      if (n >= 0) return n > 0 ? n : -1;
      if (!awaitLink(writeMs_)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = peerEndpoint(link_.socket());
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = localEndpoint(link_.socket());
  }
  socket_t socket() const override { return link_.socket(); }

  // Read from the link and not used by this request: the next one's start.
  std::string unread() const { return buffer_.substr(pos_); }

 private:
  bool ready(short events, int timeoutMs) const {
    pollfd p{link_.socket(), events, 0};
    for (;;) {
      const int n = poll(&p, 1, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      return n > 0;
    }
  }
  // Waits for what the link's last read or write waits for.
  bool awaitLink(int timeoutMs) const {
    return ready(link_.waitsFor() == Link::Wait::Write ? POLLOUT : POLLIN, timeoutMs);
  }
  ssize_t receive(char* ptr, size_t size) {
    for (;;) {
      const ssize_t n = link_.read(ptr, size);
      if (n >= 0) return n;
      if (!awaitLink(readMs_)) return -1;
    }
  }

  Link& link_;
  std::string buffer_;
  std::size_t pos_ = 0;
  int readMs_, writeMs_;
};

}  // namespace

// The workers, which stop the gate before they end: nothing is handed to
// them after that.
class GatedServer::Pool final : public httplib::TaskQueue {
 public:
  Pool(GatedServer& server, httplib::TaskQueue* workers) : server_(server), workers_(workers) {}
  void enqueue(std::function<void()> job) override { workers_->enqueue(std::move(job)); }
  void shutdown() override {
    server_.gate_.stop();
    {
      std::lock_guard lock(server_.poolMutex_);
      server_.pool_ = nullptr;
    }
    workers_->shutdown();
  }

 private:
  GatedServer& server_;
  std::unique_ptr<httplib::TaskQueue> workers_;
};

GatedServer::GatedServer(HeaderGate::Limits limits, std::function<httplib::TaskQueue*()> makePool,
                         MakeLink makeLink)
    : makeLink_(std::move(makeLink)),
      gate_(limits, [this](std::unique_ptr<Link> link, std::string received) {
        std::lock_guard lock(poolMutex_);
        if (!pool_) return;  // the link ends here
        // The pool takes copyable jobs only; a job never run still ends its link.
        pool_->enqueue([this, link = std::make_shared<std::unique_ptr<Link>>(std::move(link)),
                        received = std::move(received)]() mutable {
          serveRequest(std::move(*link), std::move(received));
        });
      }) {
  new_task_queue = [this, makePool = std::move(makePool)] {
    auto* pool = new Pool(*this, makePool());
    std::lock_guard lock(poolMutex_);
    pool_ = pool;
    return pool;
  };
}

GatedServer::~GatedServer() {
  gate_.stop();
}

bool GatedServer::process_and_close_socket(socket_t socket) {
  gate_.admit(makeLink_(socket));
  return true;
}

void GatedServer::serveRequest(std::unique_ptr<Link> link, std::string received) {
  GatedStream stream(*link, std::move(received), read_timeout_sec_, write_timeout_sec_);
  bool closed = false;
  const bool served = process_request(
      stream, false, closed, [&](httplib::Request& request) { request.ssl = link->tls(); });
  if (served && !closed && is_running()) gate_.admit(std::move(link), stream.unread());
}

}  // namespace pelvane::sim
