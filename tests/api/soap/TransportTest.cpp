/*
 * Tests THTTPTransport against a local TestHttpServer, which records each request with the
 * connection it came on. The server answers from a queue of canned replies, or with <ok/> when
 * nothing is queued. The fixture starts the server and points the transport at it, while
 * standalone tests build their own pair when a case needs a fresh server. Cases cover the exact
 * request sent, connection reuse and renewal after failures, status and content-type handling,
 * body streaming and resend through TRequestBody, answer size and time limits, aborts from another
 * thread, and URL checks.
 */
#include "api/soap/Transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "api/soap/RequestBody.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WaitFor.h"

namespace pelvane {
namespace {

using test::TestHttpServer;
using Reply = TestHttpServer::Reply;

const std::string kAction = "urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion";
const std::string kPath = "/soap/IIPSSimpleKernel";
const std::string kRequest = "<request/>";

// Builds a reply with a given status line and a body, which is <answer/> unless one is given.
Reply Status(int status, std::string reason, std::string body = "<answer/>") {
  return {.status = status, .reason = std::move(reason), .body = std::move(body)};
}

// A reply that differs only by its Content-Type, used to test which types the transport refuses.
Reply TypedAs(std::string contentType) {
  return {.headers = {{"Content-Type", std::move(contentType)}}, .body = "<html></html>"};
}

// Closes the connection without sending a single byte of answer.
const Reply kClose{.kind = Reply::Kind::Close};

// Bytes that differ from piece to piece, so a lost or repeated piece shows.
std::string Body(std::size_t size) {
  // The period is 23, which does not divide 32768 (the remainder is 16). So each 32768-byte piece
  // starts at a different letter, and a piece that is sent twice or skipped changes the bytes.
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 23);
  return body;
}

// Returns the error of a call that must fail. If the call succeeds, the test is marked failed and
// an empty error is returned, so the caller's checks still run.
ESOAPHTTPException CallFails(THTTPTransport& transport, std::string_view request = kRequest) {
  try {
    transport.PostRequest(kAction, request);
  } catch (const ESOAPHTTPException& e) {
    return e;
  }
  ADD_FAILURE() << "the call did not fail";
  return ESOAPHTTPException("");
}

// The tail the transport appends to errors that come from the connection rather than from an HTTP
// status.
std::string TransportSuffix(const std::string& url) {
  return " - URL:" + url + " - SOAPAction:" + kAction;
}

// The machine's proxy settings must not take loopback traffic elsewhere.
class NoProxy : public ::testing::Environment {
 public:
  // Runs once before all tests, because the environment is registered at namespace scope below.
  // Both spellings of each variable are cleared.
  void SetUp() override {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
  }
};
const auto* const kNoProxy = ::testing::AddGlobalTestEnvironment(new NoProxy);

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    transport_.SetURL(url_);
  }

  std::string Call(std::string_view request = kRequest) {
    return transport_.PostRequest(kAction, request);
  }

  TestHttpServer server_;
  // Initialised after server_, which is declared first, so the server's URL is already known here.
  // Start in SetUp only makes the server listen.
  const std::string url_ = server_.URL(kPath);
  THTTPTransport transport_;
};

TEST_F(TransportTest, SendsExactlyTheRequestHeaders) {
  // An empty SOAPAction is still sent, as a pair of quotes.
  for (const std::string& action : {kAction, std::string()}) {
    SCOPED_TRACE(action);
    transport_.PostRequest(action, kRequest);
    const TestHttpServer::Request request = server_.Requests().back();
    EXPECT_EQ(request.requestLine, "POST " + kPath + " HTTP/1.1");
    // The whole header list is compared, so any extra header, such as Expect or Transfer-Encoding,
    // fails the test.
    const TestHttpServer::Headers expected{
        {"Host", "127.0.0.1:" + std::to_string(server_.Port())},
        {"User-Agent", "Pelvane SOAP/2.20"},
        {"SOAPAction", "\"" + action + "\""},
        {"Content-Type", "text/xml"},
        {"Content-Length", std::to_string(kRequest.size())},
    };
    EXPECT_EQ(request.headers, expected);
    EXPECT_EQ(request.body, kRequest);
  }
}

TEST_F(TransportTest, KeepsTheConnectionBetweenCalls) {
  server_.Enqueue(Status(200, "OK", "<first/>"));
  server_.Enqueue(Status(200, "OK", "<second/>"));
  EXPECT_EQ(Call(), "<first/>");
  EXPECT_EQ(Call(), "<second/>");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The same connection number means the second call reused the kept connection.
  EXPECT_EQ(requests[0].connection, requests[1].connection);
}

TEST_F(TransportTest, SettingTheURLDropsTheConnection) {
  Call();
  // Setting the URL again, even to the same one, makes the next call open a new connection.
  transport_.SetURL(url_);
  Call();
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].connection, requests[1].connection);
}

// After any failure the next call opens a new connection, which then serves
// the calls after it.
TEST(TransportFailure, NextCallOpensANewConnection) {
  struct Case {
    const char* name;
    std::vector<Reply> failing;  // the replies the failing call gets
    std::string message;         // with <url> for the endpoint
    int statusCode;
  };
  const std::vector<Case> cases{
      {"status 404", {Status(404, "Not Found")}, "Not Found (404) - '<url>'", 404},
      {"text/html answer",
       {TypedAs("text/html")},
       "Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: text/html - SOAP erwartet "
       "\"text/xml\"",
       0},
      // libcurl sends the request once more when a kept connection dies
      // without a byte of answer; the second close fails the call.
      {"closed without answer",
       {kClose, kClose},
       "Empty reply from server - URL:<url> - SOAPAction:" + kAction,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    server.Start();
    THTTPTransport transport;
    const std::string url = server.URL(kPath);
    transport.SetURL(url);
    // A first good call opens the connection that the failing call then uses.
    server.Enqueue({});
    for (const Reply& reply : c.failing) server.Enqueue(reply);

    transport.PostRequest(kAction, kRequest);
    const ESOAPHTTPException error = CallFails(transport);
    std::string message = c.message;
    if (const std::size_t at = message.find("<url>"); at != std::string::npos)
      message.replace(at, 5, url);
    EXPECT_EQ(error.what(), message);
    EXPECT_EQ(error.StatusCode, c.statusCode);
    EXPECT_EQ(transport.PostRequest(kAction, kRequest), "<ok/>");
    EXPECT_EQ(transport.PostRequest(kAction, kRequest), "<ok/>");

    const auto requests = server.Requests();
    // The count is one good call, the failing call's replies and two good calls; for the closed
    // case that is 1 + 2 + 2 = 5 requests.
    ASSERT_EQ(requests.size(), 3 + c.failing.size());
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    const int after = requests.back().connection;
    EXPECT_EQ(requests[requests.size() - 2].connection, after);
    // Only the last two requests use the new connection. Every request before them, including
    // libcurl's resend, came on another.
    for (std::size_t i = 0; i + 2 < requests.size(); ++i)
      EXPECT_NE(requests[i].connection, after) << "request " << i;
  }
}

TEST(TransportRefused, FailsWithTheEndpointAndConnectsAnewLater) {
  TestHttpServer server;  // bound but not listening: connections are refused
  THTTPTransport transport;
  const std::string url = server.URL(kPath);
  transport.SetURL(url);
  const ESOAPHTTPException error = CallFails(transport);
  EXPECT_TRUE(std::string_view(error.what()).ends_with(TransportSuffix(url))) << error.what();
  // The suffix alone is not the whole message; text before it describes the failure.
  EXPECT_GT(std::string(error.what()).size(), TransportSuffix(url).size());
  EXPECT_EQ(error.StatusCode, 0);

  // Now that the server listens, the same transport connects on the next call without a new URL.
  server.Start();
  EXPECT_EQ(transport.PostRequest(kAction, kRequest), "<ok/>");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(TransportTest, ReturnsTheBodyBelow300AndFor500) {
  struct Case {
    Reply reply;
    bool returnsBody;
  };
  const std::string fault = "<Envelope><Body><Fault>boom</Fault></Body></Envelope>";
  Reply redirect = Status(301, "Moved Permanently");
  redirect.headers.emplace_back("Location", server_.URL("/elsewhere"));
  const std::vector<Case> cases{
      {Status(200, "OK"), true},
      {Status(299, "Odd"), true},
      {Status(300, "Multiple Choices"), false},
      {redirect, false},
      {Status(500, "Internal Server Error", fault), true},
      {Status(503, "Service Unavailable"), false},
  };
  // All replies are queued first, and the calls below then take them in order.
  for (const Case& c : cases) server_.Enqueue(c.reply);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.status);
    // 2xx answers and a 500, which carries a SOAP fault, return the body. A 300, the redirect and
    // a 503 fail with the reason, the status and the URL.
    if (c.returnsBody) {
      EXPECT_EQ(Call(), c.reply.body);
    } else {
      const ESOAPHTTPException error = CallFails(transport_);
      EXPECT_EQ(error.what(),
                c.reply.reason + " (" + std::to_string(c.reply.status) + ") - '" + url_ + "'");
      EXPECT_EQ(error.StatusCode, c.reply.status);
    }
  }
  // One request per call: the redirect was not followed.
  EXPECT_EQ(server_.Requests().size(), cases.size());
}

TEST_F(TransportTest, RefusesPlainTextAndHtmlAnswers) {
  struct Case {
    std::string contentType;
    bool refused;
  };
  // Only a bare text/html or text/plain, in any letter case, is refused; the same types with a
  // parameter pass.
  const std::vector<Case> cases{
      {"text/html", true},
      {"TEXT/Plain", true},
      {"text/html; charset=utf-8", false},
      {"text/plain;charset=utf-8", false},
      {"text/xml", false},
      {"application/soap+xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    server_.Enqueue(TypedAs(c.contentType));
    if (c.refused) {
      EXPECT_EQ(CallFails(transport_).what(),
                "Empfang von Inhalt mit ungültigen Einstellungen für Inhaltstyp: " + c.contentType +
                    " - SOAP erwartet \"text/xml\"");
    } else {
      EXPECT_EQ(Call(), "<html></html>");
    }
  }
}

// Short and long requests alike arrive whole, with their length announced and
// without waiting for a "100 Continue" (libcurl asks for one above 1 MiB).
TEST_F(TransportTest, SendsBodiesOfAnySizeWithTheirLength) {
  // Sizes at and just above the 32768-byte piece of TRequestBody, and 3 MiB, which is above the
  // size at which libcurl would ask for 100 Continue.
  for (std::size_t size : {std::size_t{0}, std::size_t{32768}, std::size_t{32769},
                           std::size_t{100000}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::string body = Body(size);
    Call(body);
    const TestHttpServer::Request request = server_.Requests().back();
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(size));
    EXPECT_EQ(request.Header("Transfer-Encoding"), std::nullopt);
    EXPECT_EQ(request.Header("Expect"), std::nullopt);
    EXPECT_TRUE(request.body == body);
  }
}

// libcurl sends the request again when the kept connection died; a long body
// must be rewound for that.
TEST_F(TransportTest, ResendsALongBodyWhole) {
  // The first call leaves a kept connection. kClose then ends it unanswered, so the next call's
  // request is sent again on a new connection.
  Call();
  server_.Enqueue(kClose);
  const std::string body = Body(100000);
  EXPECT_EQ(Call(body), "<ok/>");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Both the failed attempt and the resend carry the whole body, so the body was rewound between
  // them.
  EXPECT_TRUE(requests[1].body == body);
  EXPECT_TRUE(requests[2].body == body);
}

// The read callback that the transport hands to libcurl, called the way
// libcurl calls it, with room for up to `room` bytes each time.
TEST(TransportRequestBody, ComesInPiecesOfAtMost32768Bytes) {
  struct Case {
    std::size_t size;
    std::size_t room;
    bool onePiece;
    std::vector<std::size_t> pieces;
  };
  // Each piece is the smallest of 32768, the room and what is left. 70000 bytes into 65536 give
  // 32768, 32768 and 70000 - 65536 = 4464; 32769 bytes into 16384 give 16384, 16384 and 1.
  const std::vector<Case> cases{
      {32768, 65536, true, {32768}},
      {32769, 65536, false, {32768, 1}},
      {70000, 65536, false, {32768, 32768, 4464}},
      {32769, 16384, false, {16384, 16384, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes into " << c.room);
    const std::string body = Body(c.size);
    TRequestBody reader(body);
    EXPECT_EQ(reader.FitsOnePiece(), c.onePiece);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass after a rewind
      std::vector<std::size_t> pieces;
      std::string sent;
      std::vector<char> buffer(c.room);
      // Read is called with size 1 and the room as the count; a return of 0 means the body is
      // done.
      while (std::size_t n = TRequestBody::Read(buffer.data(), 1, buffer.size(), &reader)) {
        pieces.push_back(n);
        sent.append(buffer.data(), n);
      }
      EXPECT_EQ(pieces, c.pieces);
      EXPECT_TRUE(sent == body);
      // The seek back to 0 must succeed, so the second pass reads the same pieces.
      EXPECT_EQ(TRequestBody::Seek(&reader, 0, SEEK_SET), CURL_SEEKFUNC_OK);
    }
  }
  std::string body = Body(10);
  TRequestBody reader(body);
  // A seek beyond the end of the 10-byte body fails.
  EXPECT_EQ(TRequestBody::Seek(&reader, 11, SEEK_SET), CURL_SEEKFUNC_FAIL);
}

TEST_F(TransportTest, FailsAnAnswerAboveTheLargestSize) {
  struct Case {
    const char* name;
    std::size_t limit;
    Reply reply;
    bool fails;
  };
  // The exact limit passes. 1001 bytes fail, and so does a chunked answer that has no length and
  // never ends.
  const std::vector<Case> cases{
      {"exactly the limit", 1000, Status(200, "OK", std::string(1000, 'x')), false},
      {"announced above the limit", 1000, Status(200, "OK", std::string(1001, 'x')), true},
      {"endless chunks", 1 << 20, {.kind = Reply::Kind::EndlessChunked}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport_.SetMaxAnswerSize(c.limit);
    server_.Enqueue(c.reply);
    if (c.fails) {
      const ESOAPHTTPException error = CallFails(transport_);
      EXPECT_EQ(error.what(), "Maximum file size exceeded" + TransportSuffix(url_));
    } else {
      EXPECT_EQ(Call(), c.reply.body);
    }
  }
  // The transport still works after the failures, with the limit left at 1 << 20.
  EXPECT_EQ(Call(), "<ok/>");
}

TEST_F(TransportTest, FailsWhenNothingArrivesForTheReceiveTimeout) {
  // A stall sends nothing, so after 1 s of silence the call fails.
  transport_.SetReceiveTimeout(std::chrono::seconds(1));
  server_.Enqueue({.kind = Reply::Kind::Stall});
  const ESOAPHTTPException error = CallFails(transport_);
  EXPECT_TRUE(std::string_view(error.what()).starts_with("Operation too slow")) << error.what();
  EXPECT_TRUE(std::string_view(error.what()).ends_with(TransportSuffix(url_))) << error.what();
  EXPECT_EQ(Call(), "<ok/>");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The timed-out connection is not reused.
  EXPECT_NE(requests[0].connection, requests[1].connection);
}

// Each byte comes well within the receive time-out; only the call's own
// deadline ends a call whose answer never completes.
TEST_F(TransportTest, TheCallTimeoutEndsATricklingAnswer) {
  transport_.SetReceiveTimeout(std::chrono::seconds(1));
  // 1.5 s is longer than the receive time-out, and each trickled byte arrives within that
  // time-out, so only the call's deadline ends the call. The message gives the deadline as 1.5 s.
  transport_.SetCallTimeout(std::chrono::milliseconds(1500));
  server_.Enqueue({.kind = Reply::Kind::Trickle, .body = std::string(100, 'x')});
  const ESOAPHTTPException error = CallFails(transport_);
  EXPECT_EQ(error.what(), "No complete answer within 1.5 s" + TransportSuffix(url_));

  // A trickle that ends well inside the deadline is an answer like any other.
  transport_.SetCallTimeout(std::chrono::seconds(30));
  server_.Enqueue({.kind = Reply::Kind::Trickle, .body = "<a/>"});
  EXPECT_EQ(Call(), "<a/>");
}

TEST_F(TransportTest, AnAbortEndsTheStalledCallAndTheTransportGoesOn) {
  server_.Enqueue({.kind = Reply::Kind::Stall});
  TCallAbort abort;
  std::thread caller([&] {
    // The scope puts the calls made on this thread under this abort.
    const TCallAbort::Scope scope(abort);
    EXPECT_THROW(transport_.PostRequest(kAction, kRequest), EAbort);
    // Later calls under the same abort end before anything is sent.
    EXPECT_THROW(transport_.PostRequest(kAction, kRequest), EAbort);
  });
  // Wait until the request has reached the server, so the abort ends a call in flight rather than
  // one not yet sent.
  const bool sent = test::WaitFor([&] { return !server_.Requests().empty(); });
  abort.Abort();
  caller.join();
  // Checked only after join, so the caller thread has ended before the assertion can return from
  // the test.
  ASSERT_TRUE(sent) << "the call never reached the server";

  // Outside the scope the same transport calls again, on a new connection.
  EXPECT_EQ(Call(), "<ok/>");
  const auto requests = server_.Requests();
  // The second aborted call sent nothing, so only the stalled request and this one arrived.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].connection, requests[1].connection);
}

TEST_F(TransportTest, RefusesURLsOtherThanHttpAndHttps) {
  for (const char* url :
       {"ftp://127.0.0.1/soap/IIPSSimpleKernel", "file:///soap/IIPSSimpleKernel",
        "localhost:3774/soap/IIPSSimpleKernel", "http://", "http://localhost:99999/soap/X"}) {
    SCOPED_TRACE(url);
    try {
      transport_.SetURL(url);
      ADD_FAILURE() << "accepted";
    } catch (const ESOAPHTTPException& e) {
      EXPECT_EQ(e.what(), "Ungültige URL '" + std::string(url) +
                              "' - unterstützt nur Schemata 'http' und 'https'");
    }
  }
  // A refused URL leaves the transport as it was.
  EXPECT_EQ(transport_.URL(), url_);
  EXPECT_EQ(Call(), "<ok/>");
  THTTPTransport secure;
  // The scheme is matched regardless of letter case.
  EXPECT_NO_THROW(secure.SetURL("HTTPS://localhost:3774/soap/IIPSSimpleKernel"));
}

}  // namespace
}  // namespace pelvane
