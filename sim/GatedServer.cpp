#include "sim/GatedServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "sim/Connections.h"

namespace pelvane::sim {

namespace {

constexpr std::size_t kStreamChunk = 16384;

void endConnection(int socket) {
  shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

// A connection's socket for one request, beginning with what the gate read.
class GatedStream final : public httplib::Stream {
 public:
  GatedStream(int socket, std::string received, time_t readSeconds, time_t writeSeconds)
      : socket_(socket),
        buffer_(std::move(received)),
        readMs_(int(readSeconds * 1000)),
        writeMs_(int(writeSeconds * 1000)) {}

  bool is_readable() const override { return pos_ < buffer_.size() || ready(POLLIN, readMs_); }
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
      if (!ready(POLLOUT, writeMs_)) return -1;
      const ssize_t n = send(socket_, ptr, size, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = peerEndpoint(socket_);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = localEndpoint(socket_);
  }
  socket_t socket() const override { return socket_; }

  // Read from the socket and not used by this request: the next one's start.
  std::string unread() const { return buffer_.substr(pos_); }

 private:
  bool ready(short events, int timeoutMs) const {
    pollfd p{socket_, events, 0};
    for (;;) {
      const int n = poll(&p, 1, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      return n > 0;
    }
  }
  ssize_t receive(char* ptr, size_t size) const {
    for (;;) {
      if (!ready(POLLIN, readMs_)) return -1;
      const ssize_t n = recv(socket_, ptr, size, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return n;
    }
  }

  int socket_;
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

GatedServer::GatedServer(HeaderGate::Limits limits, std::function<httplib::TaskQueue*()> makePool)
    : gate_(limits, [this](int socket, std::string received) {
        std::lock_guard lock(poolMutex_);
        if (!pool_) return endConnection(socket);
        pool_->enqueue([this, socket, received = std::move(received)]() mutable {
          serveRequest(socket, std::move(received));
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
  gate_.admit(socket);
  return true;
}

void GatedServer::serveRequest(int socket, std::string received) {
  GatedStream stream(socket, std::move(received), read_timeout_sec_, write_timeout_sec_);
  bool closed = false;
  const bool served = process_request(stream, false, closed, nullptr);
  if (served && !closed && is_running()) return gate_.admit(socket, stream.unread());
  endConnection(socket);
}

}  // namespace pelvane::sim
