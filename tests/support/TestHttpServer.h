// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client side.
// It records every request with its header lines in order and the TCP
// connection it came on, and answers each with the next scripted reply.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pelvane::test {

class TestHttpServer {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Reply {
    enum class Kind {
      Answer,          // status line, headers, Content-Length and body
      Close,           // close the connection without answering
      Stall,           // answer nothing until the client gives up or the server stops
      EndlessChunked,  // status line and headers, then chunks without end
      Trickle,         // status line and headers, then the body one byte every 200 ms
    };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string reason = "OK";
    Headers headers{{"Content-Type", "text/xml; charset=utf-8"}};
    std::string body = "<ok/>";
  };

  struct Request {
    int connection = -1;  // 0 for the first accepted connection, 1 for the next, ...
    std::string requestLine;
    Headers headers;
    std::string body;
    // The value of the first header with that name, ignoring case.
    std::optional<std::string> Header(std::string_view name) const;
  };

  // Binds an ephemeral port; until Start, connections to it are refused.
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Start();
  int Port() const { return port_; }
  std::string URL(std::string_view path) const;

  // Replies are used in order, one per request; without one, the default Reply.
  void Enqueue(Reply reply);
  std::vector<Request> Requests() const;

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);
  Reply Record(Request request);

  int listenFd_ = -1;
  int port_ = 0;
  bool started_ = false;
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<int> connectionFds_;
  std::vector<std::thread> connectionThreads_;
  std::vector<Reply> replies_;
  std::size_t nextReply_ = 0;
  std::vector<Request> requests_;
};

}  // namespace pelvane::test
