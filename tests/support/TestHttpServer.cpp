/*
 * A scripted HTTP/1.1 server. The constructor binds a loopback socket on a port the kernel picks,
 * and Start listens and launches the accept thread, which gives each accepted connection its own
 * thread running Serve. Serve parses requests off a per-connection buffer with ReadRequest and
 * passes each to Record, which logs it under the mutex and takes the next queued reply; Serve then
 * writes that reply in the way its kind asks. The destructor sets stopping_ and shuts every socket
 * down so that blocked threads return, then joins them all before closing any descriptor.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "api/soap/Text.h"

namespace pelvane::test {

namespace {

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a peer that has closed
// into a failed return rather than a SIGPIPE.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads more bytes into `buffer`; false when the peer closed or the socket failed.
bool ReceiveMore(int fd, std::string& buffer) {
  char chunk[65536];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Takes one request off the front of `buffer`, reading as much as it needs.
bool ReadRequest(int fd, std::string& buffer, TestHttpServer::Request& request) {
  // Bytes after the blank line stay in `buffer`, so the start of the body or of a pipelined next
  // request is kept for later.
  std::size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!ReceiveMore(fd, buffer)) return false;
  const std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  std::size_t lineEnd = head.find("\r\n");
  request.requestLine = head.substr(0, lineEnd);
  // Each later line is split at its first colon, and the value skips leading spaces, so "Host:  x"
  // gives ("Host", "x").
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd - start);
    const std::size_t colon = line.find(':');
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 value == std::string::npos ? "" : line.substr(value));
  }
  // Without a Content-Length header the body is empty.
  const std::size_t length = std::stoul(request.Header("Content-Length").value_or("0"));
  while (buffer.size() < length)
    if (!ReceiveMore(fd, buffer)) return false;
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

std::string Head(const TestHttpServer::Reply& reply) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  return head;
}

void SendEndlessChunks(int fd, const TestHttpServer::Reply& reply) {
  if (!SendAll(fd, Head(reply) + "Transfer-Encoding: chunked\r\n\r\n")) return;
  // The size line "10000" is hexadecimal for the 0x10000 bytes that follow; the chunk repeats
  // until a send fails.
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  while (SendAll(fd, chunk)) {
  }
}

// Fast enough for any receive time-out, far too slow for a whole answer.
void SendTrickle(int fd, const TestHttpServer::Reply& reply) {
  if (!SendAll(fd,
               Head(reply) + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n"))
    return;
  for (char byte : reply.body) {
    // The sleep comes before each byte, so a 5-byte body takes about one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!SendAll(fd, std::string_view(&byte, 1))) return;
  }
}

}  // namespace

std::optional<std::string> TestHttpServer::Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

TestHttpServer::TestHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The zero-initialised port asks the kernel for any free port, and getsockname reads back the
  // one it chose.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("test server: cannot bind 127.0.0.1");
  port_ = ntohs(address.sin_port);
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Wakes the threads blocked in accept, recv or send.
    ::shutdown(listenFd_, SHUT_RDWR);
    // shutdown rather than close, so the descriptors stay valid while other threads still use
    // them.
    for (int fd : connectionFds_) ::shutdown(fd, SHUT_RDWR);
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  // No thread is added once accept has returned for good.
  for (std::thread& thread : connectionThreads_) thread.join();
  // Closed only after every thread has been joined, so no descriptor is closed while it is in use.
  for (int fd : connectionFds_) ::close(fd);
  ::close(listenFd_);
}

void TestHttpServer::Start() {
  // Further calls do nothing; listen makes the port accept connections, with a backlog of 16.
  if (started_) return;
  if (::listen(listenFd_, 16) != 0) throw std::runtime_error("test server: cannot listen");
  started_ = true;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

std::string TestHttpServer::URL(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestHttpServer::Enqueue(Reply reply) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(reply));
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestHttpServer::AcceptLoop() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    connectionFds_.push_back(fd);
    // A connection accepted after stopping began is still recorded so the destructor closes it,
    // and it is shut down here because the destructor's shutdown pass may already be over.
    if (stopping_) {
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
    // Connections are numbered in accept order: the first gets 0.
    const int connection = static_cast<int>(connectionThreads_.size());
    connectionThreads_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

TestHttpServer::Reply TestHttpServer::Record(Request request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  // Replies are not removed, only stepped past. Once all are used, each request gets the default
  // Reply, 200 OK with "<ok/>". The request is logged before its reply is chosen, so Requests()
  // lists even those answered by Close or Stall.
  return nextReply_ < replies_.size() ? replies_[nextReply_++] : Reply{};
}

void TestHttpServer::Serve(int fd, int connection) {
  std::string buffer;
  for (;;) {
    Request request;
    request.connection = connection;
    if (!ReadRequest(fd, buffer, request)) break;
    const Reply reply = Record(std::move(request));
    if (reply.kind == Reply::Kind::Close) break;
    if (reply.kind == Reply::Kind::Stall) {
      char byte;
      // Reads and discards until the client closes or the destructor's shutdown makes recv return
      // 0.
      while (::recv(fd, &byte, 1, 0) > 0) {
      }
      break;
    }
    if (reply.kind == Reply::Kind::EndlessChunked) {
      SendEndlessChunks(fd, reply);
      break;
    }
    if (reply.kind == Reply::Kind::Trickle) {
      SendTrickle(fd, reply);
      // Unlike Close, Stall and EndlessChunked, a trickled reply keeps the connection open for the
      // next request.
      continue;
    }
    const std::string answer =
        Head(reply) + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    if (!SendAll(fd, answer + reply.body)) break;
  }
  // The descriptor stays open until the server ends, so it is never reused
  // while the destructor may still shut it down.
  ::shutdown(fd, SHUT_RDWR);
}

}  // namespace pelvane::test
