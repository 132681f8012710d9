// The local server against requests a well-behaved client would never send,
// over raw loopback sockets.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "server/server_process.h"

namespace {

// Checks the server's status codes, bodies, log and stored registrations when requests are
// malformed, oversized, slow or very many. The fixture keeps one server for its whole suite, so
// registrations and log lines left by one test are still there for the next. Bytes that an HTTP
// client would not send go through RawConnection, mostly by way of exchange, while well-formed
// requests use the httplib client. Tests that need their own limits, deadline or data folder start
// a ServerProcess of their own and, where they use a folder, clear it before and after.
class HostileRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Port 0 lets the system pick a free port, so the tests must ask port() for the real one.
        server_ = new ServerProcess({"--port", "0", "--test-endpoints", "--content", VELUNORA_CONTENT_DIR,
                                     "--media", VELUNORA_MEDIA_DIR});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported with its log and not as a string of failed connections.
    void SetUp() override { ASSERT_GT(server_->port(), 0) << "the server did not start:\n" << server_->log(); }

    // One request on a fresh connection; the whole answer.
    static std::string exchange(const std::string& request) {
        // EXPECT and not ASSERT below, since ASSERT returns without a value and this function
        // returns a string. The requests given here ask for the connection to be closed, or are
        // HTTP/1.0 where that is the default, so the answer has a definite end.
        RawConnection connection(server_->port());
        EXPECT_TRUE(connection.connected());
        connection.send(request);
        return connection.receive();
    }

    // Inline, so the class needs no separate definition of it. It is set before the first test of
    // the suite and deleted after the last.
    static inline ServerProcess* server_ = nullptr;
};

TEST_F(HostileRequests, HeadersAreLimitedInCountAndSize) {
    // Many short lines: 500 fillers come to only about 8 KB, so it is the count that is put to the
    // test here.
    std::string many = "GET /api/message HTTP/1.1\r\nHost: a\r\nConnection: close\r\n";
    for (int i = 0; i < 500; ++i) many += "X-Filler-" + std::to_string(i) + ": x\r\n";
    EXPECT_EQ(RawConnection::status_of(exchange(many + "\r\n")), 431);

    // The reverse case: only 20 filler lines, but over 80,000 bytes between them.
    std::string large = "GET /api/message HTTP/1.1\r\nHost: a\r\nConnection: close\r\n";
    for (int i = 0; i < 20; ++i) large += "X-Big-" + std::to_string(i) + ": " + std::string(4000, 'v') + "\r\n";
    EXPECT_EQ(RawConnection::status_of(exchange(large + "\r\n")), 431);

    // An ordinary request still goes through.
    EXPECT_EQ(RawConnection::status_of(exchange("GET /api/message HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")),
              200);
}

TEST_F(HostileRequests, ExactlyOneHostHeader) {
    // Two Host lines are refused even when they agree, as the post with "a" twice shows. HTTP/1.0
    // does not require the header, so its absence there is no error.
    struct Case {
        const char* name;
        const char* request;
        int status;
    } cases[] = {
        {"missing", "GET /api/message HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
        {"twice", "GET /api/message HTTP/1.1\r\nHost: a\r\nHost: b\r\nConnection: close\r\n\r\n", 400},
        {"twice on a post", "POST /test/echo HTTP/1.1\r\nHost: a\r\nHost: a\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 400},
        {"once", "GET /api/message HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 200},
        {"none on HTTP/1.0", "GET /api/message HTTP/1.0\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawConnection::status_of(exchange(c.request)), c.status);
    }
}

// The media file the range tests read, and its bytes.
const std::string kTrack = "/media/test_corta_1.mp3";
// Read from the same folder the server is given as --media, so bodies are compared with the bytes
// on disk.
std::string track_bytes() { return read_file(std::filesystem::path(VELUNORA_MEDIA_DIR) / "test_corta_1.mp3"); }

TEST_F(HostileRequests, RangesMergeAndARepeatedWholeRangeSendsTheFileOnce) {
    const std::string file = track_bytes();
    // The ranges in these cases reach offset 19, so the track must be longer than that for the
    // expected pieces to exist.
    ASSERT_GT(file.size(), 100u);
    const std::string total = "/" + std::to_string(file.size());
    // Starts at 8 characters and grows by 3 a time until it holds 8000, which makes 2665 ranges
    // that all mean the whole file.
    std::string repeated = "bytes=0-";
    while (repeated.size() < 8000) repeated += ",0-";
    // Ranges that overlap or touch must come back as one plain 206 with a single Content-Range. So
    // 10-19 and 0-9, in that order, give 0-19, which is 20 bytes. A suffix five bytes longer than
    // the file is cut to the file's length, and then swallows 0-4.
    struct Case {
        const char* name;
        std::string range;
        std::string content_range;
        std::string body;
    } cases[] = {
        {"repeated whole", repeated, "bytes 0-" + std::to_string(file.size() - 1) + total, file},
        {"overlapping", "bytes=0-9,5-19", "bytes 0-19" + total, file.substr(0, 20)},
        {"adjacent and unordered", "bytes=10-19,0-9", "bytes 0-19" + total, file.substr(0, 20)},
        {"suffix over the start", "bytes=0-4,-" + std::to_string(file.size() + 5), "bytes 0-" + std::to_string(file.size() - 1) + total, file},
    };
    auto client = server_->client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = client.Get(kTrack, {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 206);
        EXPECT_EQ(res->get_header_value("Content-Range"), c.content_range);
        // The sizes are compared first because they read well in a failure. The contents go
        // through EXPECT_TRUE below, so that a mismatch does not print a whole audio file.
        EXPECT_EQ(res->body.size(), c.body.size());
        EXPECT_TRUE(res->body == c.body);
    }
}

TEST_F(HostileRequests, SeveralRangesComeAsPartsWithTheTrueTotal) {
    const std::string file = track_bytes();
    // Bytes 0-1 and 10-12 neither overlap nor touch, so they cannot be merged and the answer has
    // to carry two parts.
    auto res = server_->client().Get(kTrack, {{"Range", "bytes=0-1,10-12"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    const std::string type = res->get_header_value("Content-Type");
    // rfind with position 0 can match only at the start, so this is a prefix test. It is fatal
    // because the boundary is cut out of this same text next.
    ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u) << type;
    const std::string boundary = type.substr(type.find('=') + 1);
    const std::string total = "/" + std::to_string(file.size());
    // The body is checked to the byte: every part repeats the type and gives its own range over
    // the full file size, and only the last boundary ends in two dashes.
    const std::string expected = "--" + boundary + "\r\nContent-Type: audio/mpeg\r\nContent-Range: bytes 0-1" + total +
                                 "\r\n\r\n" + file.substr(0, 2) + "\r\n--" + boundary +
                                 "\r\nContent-Type: audio/mpeg\r\nContent-Range: bytes 10-12" + total + "\r\n\r\n" +
                                 file.substr(10, 3) + "\r\n--" + boundary + "--\r\n";
    EXPECT_TRUE(res->body == expected);
    // The length must count the boundaries and part headers too, not just the five bytes of audio.
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(expected.size()));
}

TEST_F(HostileRequests, RangesTheServerDoesNotHonourGetTheWholeBody) {
    const std::string file = track_bytes();
    // Forty single bytes at the even offsets 0 to 78. The odd byte left out between neighbours
    // keeps any two from merging, unlike the long lists of whole ranges, which come down to one.
    std::string scattered = "bytes=0-0";
    for (int i = 1; i < 40; ++i) scattered += "," + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    auto client = server_->client();
    // Another unit, no unit, no number, an end before its start, and neither end: each makes the
    // header be ignored, with a 200 and the whole file, and not answered with an error.
    for (const std::string& range : {std::string("items=0-5"), std::string("garbage"), std::string("bytes=abc"),
                                      std::string("bytes=9-3"), std::string("bytes=-"), scattered}) {
        SCOPED_TRACE(range);
        auto res = client.Get(kTrack, {{"Range", range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_TRUE(res->body == file);
    }
    // Outside a GET of a media file Range means nothing.
    auto list = client.Get("/api/message", {{"Range", "bytes=0-3"}});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    // With exceptions off, a body that does not parse gives a discarded value, which is not an
    // object. A list cut to its first four bytes would fail here and not throw.
    EXPECT_TRUE(nlohmann::json::parse(list->body, nullptr, false).is_object()) << list->body;
    // The same must hold for a POST, with a range that is well formed and with one that is not.
    for (const char* range : {"bytes=0-3", "garbage"}) {
        SCOPED_TRACE(range);
        const std::string body = R"({"appversion":"1.0","app_id":7,"tokendevice":"device","accesstoken":"token"})";
        auto registered = client.Post("/api/user/loginfacebook", {{"Range", range}}, body, "application/json");
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->status, 200);
        EXPECT_TRUE(nlohmann::json::parse(registered->body, nullptr, false).is_object()) << registered->body;
    }
}

TEST_F(HostileRequests, ChunkedBodiesAreLimitedLikeOthers) {
    // Sends the body in pieces of 64 KiB, each under the size line "10000" in hexadecimal. 128 KiB
    // is two pieces and passes; 3 MiB would be 48 and must end in 413. A total that is no multiple
    // of the piece is rounded up.
    auto chunked = [](size_t total) {
        RawConnection connection(server_->port());
        connection.send("POST /test/echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n"
                        "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        const std::string piece(64 * 1024, 'z');
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
        for (size_t sent = 0; sent < total; sent += piece.size()) {
            // The server may answer and close before the whole body is sent. A failed send
            // therefore only ends the loop, and the answer is still read.
            if (!connection.send(size_line + piece + "\r\n")) break;
        }
        connection.send("0\r\n\r\n");
        return connection.receive();
    };
    const std::string small = chunked(128 * 1024);
    EXPECT_EQ(RawConnection::status_of(small), 200);
    EXPECT_NE(small.find("\"body_length\":131072"), std::string::npos) << small.substr(0, 400);
    EXPECT_EQ(RawConnection::status_of(chunked(3 * 1024 * 1024)), 413);
}

// Sends one header line every `gap` to each of `connections`, for `lines` lines.
void dribble(std::vector<std::unique_ptr<RawConnection>>& connections, int lines, std::chrono::milliseconds gap) {
    for (int line = 0; line < lines; ++line) {
        bool any = false;
        // The send stands to the left of the ||. The other way round, the first success would skip
        // the send for all the connections after it.
        for (auto& c : connections) any = c->send("X-Slow-" + std::to_string(line) + ": y\r\n") || any;
        if (!any) return;  // all closed by the server
        std::this_thread::sleep_for(gap);
    }
}

TEST_F(HostileRequests, SlowClientsDoNotStopOthersBeingAnswered) {
    // 64 connections, each with a head begun and never finished, so the server has to hold all of
    // them open while it waits for the rest.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /api/message HTTP/1.1\r\nHost: a\r\n");
    }
    // Three lines with two seconds after each keep the slow clients busy for about six seconds,
    // well past the moment the ordinary client gives up.
    std::thread dribbler([&] { dribble(slow, 3, std::chrono::seconds(2)); });
    // Gives the slow connections time to reach the server before the ordinary request is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    httplib::Client client("127.0.0.1", server_->port());
    // An answer that had to wait for the slow clients would come after about six seconds, so with
    // these three-second limits it counts as a failure.
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(3, 0);
    auto res = client.Get("/api/message");
    // Joined before the ASSERT: a fatal failure returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    dribbler.join();
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
}

// With a deadline of a second, a client sending a header line every 300 ms
// is cut once the second is up, not once it stops sending.
TEST(ServerHeadDeadline, IsForTheWholeHeadNotEachRead) {
    ServerProcess server({"--port", "0", "--head-deadline", "1", "--content", VELUNORA_CONTENT_DIR, "--media",
                          VELUNORA_MEDIA_DIR});
    ASSERT_GT(server.port(), 0) << server.log();
    RawConnection slow(server.port());
    ASSERT_TRUE(slow.send("GET /api/message HTTP/1.1\r\nHost: a\r\n"));
    // Thirty lines at 300 ms take about nine seconds, so a deadline of one second falls near the
    // fourth line, with plenty left to send.
    constexpr int kLines = 30;
    // Atomic because the trickle thread counts while the test thread reads.
    std::atomic<int> sent{0};
    std::thread trickle([&] {
        for (int line = 0; line < kLines; ++line) {
            if (!slow.send("X-Slow-" + std::to_string(line) + ": y\r\n")) return;
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // Read while the other thread is still sending on the same connection. The 20 seconds outlast
    // the whole trickle, so a server that waits for the client to stop is caught by the count
    // below and not by this timeout.
    const std::string answer = slow.receive(std::chrono::seconds(20));
    // Taken as soon as the answer is in. After the join it could include lines sent later.
    const int sent_by_then = sent;
    trickle.join();
    EXPECT_EQ(RawConnection::status_of(answer), 408) << answer;
    EXPECT_LT(sent_by_then, kLines) << "the head was cut only when the client stopped sending";
}

TEST_F(HostileRequests, ThousandsOfRangesAreAnsweredAndTheServerLivesOn) {
    // 14000 empty ranges make about 28 KB in one header line, and the 9000 whole ones below about
    // 27 KB. The first list is ignored and gives 200; the second merges into one range and gives
    // 206.
    std::string dashes = "bytes=";
    for (int i = 0; i < 14000; ++i) dashes += "-,";
    std::string whole = "bytes=0-";
    for (int i = 0; i < 9000; ++i) whole += ",0-";
    const std::string track = "GET " + kTrack + " HTTP/1.1\r\nHost: a\r\n";
    const std::string next = "GET /api/message HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"14000 ranges that mean nothing", track + "Range: " + dashes + "\r\n\r\n", 200},
        {"9000 whole ranges", track + "Range: " + whole + "\r\n\r\n", 206},
        {"a path the route matcher would recurse through",
         "GET /media/" + std::string(30000, 'a') + ".mp3 HTTP/1.1\r\nHost: a\r\n\r\n", 414},
        {"a long bearer token",
         "GET /api/user/friends HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + std::string(8000, 't') + "\r\n\r\n",
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server_->port());
        ASSERT_TRUE(connection.connected());
        // The next request follows on the same connection, as the first does not ask for it to be
        // closed. Its own Connection: close then gives receive an end to read to. The status
        // compared is that of the first answer.
        connection.send(c.request + next);
        const std::string answers = connection.receive();
        EXPECT_EQ(RawConnection::status_of(answers), c.status) << answers.substr(0, 300);
        // The server is still there for the next request.
        EXPECT_EQ(RawConnection::status_of(exchange(next)), 200);
    }
}

TEST_F(HostileRequests, FramingThatCouldBeReadTwoWaysIsRefusedAtOnce) {
    const std::string post = "POST /test/echo HTTP/1.1\r\nHost: a\r\n";
    // Each case that adds this has already ended its last header line, so the leading line break
    // makes the empty line that closes the head. The chunk is five bytes, then comes the empty
    // chunk that ends the body.
    const std::string hello = "\r\n5\r\nhello\r\n0\r\n\r\n";  // the end of the head, and a chunked body
    // Most of these give 400. A length of 2000000 is readable but over the limit of 1048576, hence
    // 413, and an unknown transfer coding gives 501.
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"length and chunked", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n" + hello, 400},
        {"two lengths that differ", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"a negative length", post + "Content-Length: -5\r\n\r\nhello", 400},
        {"a length past any number", post + "Content-Length: 99999999999999999999999\r\n\r\nhello", 400},
        {"a length past the body limit", post + "Content-Length: 2000000\r\n\r\nhello", 413},
        {"bare line feeds", "GET /api/message HTTP/1.1\nHost: a\n\n", 400},
        {"a bare line feed after the request line", "GET /api/message HTTP/1.1\r\nHost: a\n\r\n", 400},
        {"a coding the server does not know", post + "Transfer-Encoding: gzip, chunked\r\n" + hello, 501},
        {"a space before the colon", post + "Transfer-Encoding : chunked\r\n" + hello, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server_->port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.request);
        // The case that declares 2000000 bytes sends only five of them, so the refusal has to come
        // from the head alone, without waiting for the body.
        const std::string answer = connection.receive(std::chrono::seconds(5));
        EXPECT_EQ(RawConnection::status_of(answer), c.status) << answer.substr(0, 300);
        // Once the end of the body is in doubt, so is the start of the next request. The server
        // must say it is closing and then do it, or leftover bytes could be taken for a request.
        EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer.substr(0, 300);
        EXPECT_TRUE(connection.closed_by_server());
    }
    // The same length twice is one length.
    const std::string same =
        exchange(post + "Content-Length: 5\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    // Equal lengths leave no doubt about where the body ends, so they are accepted, where a
    // repeated Host is refused even with equal values.
    EXPECT_EQ(RawConnection::status_of(same), 200) << same;
    EXPECT_NE(same.find("\"body\":\"hello\""), std::string::npos) << same;
}

// A chunked body of exactly the limit, and one a byte past it in a last chunk.
TEST_F(HostileRequests, AChunkThatCrossesTheBodyLimitIsRefused) {
    constexpr size_t kLimit = 1024 * 1024;
    // The first chunk is ten bytes short of the limit, so the last one decides: 10 makes 1048576
    // bytes and passes, 11 makes one more and must give 413. Neither chunk is over the limit by
    // itself, so the check has to be on the running total.
    auto chunked = [](size_t last_chunk) {
        RawConnection connection(server_->port());
        connection.send("POST /test/echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n"
                        "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", kLimit - 10);
        connection.send(size_line + std::string(kLimit - 10, 'z') + "\r\n");
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", last_chunk);
        connection.send(size_line + std::string(last_chunk, 'z') + "\r\n0\r\n\r\n");
        return connection.receive();
    };
    const std::string at_limit = chunked(10);
    EXPECT_EQ(RawConnection::status_of(at_limit), 200) << at_limit.substr(0, 300);
    EXPECT_NE(at_limit.find("\"body_length\":" + std::to_string(kLimit)), std::string::npos);
    EXPECT_EQ(RawConnection::status_of(chunked(11)), 413);
}

std::string registration(const std::string& version, const std::string& app_id, const std::string& device) {
    // The version and device are quoted and escaped by the JSON library, so they may hold line
    // breaks or control characters. The app_id goes in as it stands, which lets a test send a
    // number too big for any integer type here.
    return R"({"appversion":)" + nlohmann::json(version).dump() + R"(,"app_id":)" + app_id +
           R"(,"tokendevice":)" + nlohmann::json(device).dump() + R"(,"accesstoken":"token"})";
}

TEST_F(HostileRequests, RegistrationFieldsAreBounded) {
    // 18446744073709551615 is 2^64-1 and does not fit a signed 64-bit integer; 9223372036854775807
    // is the largest that does. The two long texts are 100000 characters each.
    struct Case {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"app_id past the int64 range", registration("1.0", "18446744073709551615", "d"), 400},
        {"app_id at the int64 limit", registration("1.0", "9223372036854775807", "d"), 200},
        {"a huge version", registration(std::string(100000, '9'), "1", "d"), 400},
        {"a huge device", registration("1.0", "1", std::string(100000, 'd')), 400},
    };
    auto client = server_->client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = client.Post("/api/user/loginfacebook", c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    const nlohmann::json recorded = nlohmann::json::parse(client.Get("/test/registrations")->body);
    // Squeezed into a signed 64-bit integer, 2^64-1 would become -1. A negative id in the list
    // would mean the value was stored after all.
    for (const auto& r : recorded["data"]) EXPECT_GE(r["app_id"].get<int64_t>(), 0) << r.dump();
}

TEST_F(HostileRequests, LoggedTextIsEscapedAndCapped) {
    auto client = server_->client();
    // A line break followed by what looks like a log line of the server's own, then a terminal
    // sequence that clears the screen. Both travel escaped inside the JSON and are real characters
    // again once it is parsed.
    const std::string forged = "1.0\nregistered player 1: app 1 version \"x\x1b[2J";
    auto res = client.Post("/api/user/loginfacebook", registration(forged, "1", "device"), "application/json");
    ASSERT_TRUE(res);
    // Only an answer is needed, whatever its status. The request is made for the line it may leave
    // in the log.
    auto long_path = client.Get("/api/" + std::string(6000, 'p'));
    ASSERT_TRUE(long_path);
    const std::string log = server_->log();
    EXPECT_EQ(log.find("\nregistered player 1: app 1 version \"x"), std::string::npos) << "a forged line reached the log";
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    // The text must still be there, with its line break written out as \x0a: dropping it would
    // pass the two checks above but lose what was sent.
    EXPECT_NE(log.find("\\x0aregistered player"), std::string::npos) << log;
    std::istringstream lines(log);
    // The log is that of the shared server since it started, so this also covers lines left by
    // tests that ran earlier.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 600u);
}

TEST(ServerRegistrations, AreKeptInTheDataFolderAcrossRuns) {
    const auto data = std::filesystem::temp_directory_path() / ("velunora-registrations-" + std::to_string(getpid()));
    // A failed ASSERT leaves the test before its clean-up, so a folder may remain from an earlier
    // process that had the same id.
    std::filesystem::remove_all(data);
    const std::vector<std::string> args{"--port", "0", "--test-endpoints", "--content", VELUNORA_CONTENT_DIR,
                                        "--media", VELUNORA_MEDIA_DIR, "--data", data.string()};
    {
        // The inner block ends the first server's life before the second one opens the same
        // folder.
        ServerProcess first(args);
        ASSERT_GT(first.port(), 0) << first.log();
        auto res = first.client().Post("/api/user/loginfacebook", registration("2.5", "3", "kept"), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    ServerProcess second(args);
    ASSERT_GT(second.port(), 0) << second.log();
    auto res = second.client().Get("/test/registrations");
    ASSERT_TRUE(res);
    const nlohmann::json recorded = nlohmann::json::parse(res->body);
    ASSERT_EQ(recorded["data"].size(), 1u) << res->body;
    EXPECT_EQ(recorded["data"][0]["appversion"], "2.5");
    EXPECT_EQ(recorded["data"][0]["tokendevice"], "kept");
    auto next = second.client().Post("/api/user/loginfacebook", registration("2.5", "3", "new"), "application/json");
    ASSERT_TRUE(next);
    // The one stored row took the first id. A count begun afresh on each start would give 1 again.
    EXPECT_EQ(nlohmann::json::parse(next->body)["data"]["user_id"], 2) << "ids go on from the stored ones";
    std::filesystem::remove_all(data);
}

}  // namespace

namespace {

std::uintmax_t folder_size(const std::filesystem::path& folder) {
    // Adds up the direct entries only and does not go into subfolders, so it suits a flat folder
    // such as the store's.
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) total += entry.file_size();
    return total;
}

}  // namespace

// A few thousand registrations as fast as one client sends them: the store
// stays small, a fast peer is told when to come back, and a normal
// registration is still answered afterwards.
// The tests start many servers on one data folder; on a folder with no store
// yet each must still start, none failing on another's set-up of the store.
TEST(ServerRegistrations, ManyServersOpeningOneNewStoreAtOnceAllStart) {
    const auto dir = std::filesystem::temp_directory_path() / ("velunora-shared-store-" + std::to_string(getpid()));
    // An overlap depends on timing, so it is tried three times, each from an empty folder: once
    // the store exists there is no set-up left to collide.
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Started together from a shell, so their set-ups overlap.
        const std::string script = "cd '" + dir.string() + "' && for i in 1 2 3 4 5 6 7 8; do '" +
                                   VELUNORA_SERVER_BINARY + "' --port 0 --content '" + VELUNORA_CONTENT_DIR +
                                   "' --media '" + VELUNORA_MEDIA_DIR +
                                   "' --data store >out$i 2>err$i & pids=\"$pids $!\"; done; sleep 3; kill $pids 2>/dev/null; wait";
        // Only a shell that could not be started counts here. Its exit status says nothing about
        // the servers, which are judged by their output.
        ASSERT_EQ(std::system(script.c_str()) == -1, false);
        for (int i = 1; i <= 8; ++i) {
            const std::string out = read_file(dir / ("out" + std::to_string(i)));
            EXPECT_NE(out.find("listening on"), std::string::npos)
                << "round " << round << ", server " << i << ":\n" << read_file(dir / ("err" + std::to_string(i)));
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(ServerRegistrations, AFloodLeavesTheStoreBounded) {
    // The first two cases lift the rate limit out of reach, so that only the rows are bounded: by
    // reuse of the device's row, or by the maximum of 40. The third allows 5 registrations in 2
    // seconds, so the flood has to meet refusals.
    struct Case {
        const char* name;
        std::vector<std::string> limits;
        bool one_device;
        size_t most_rows;
        bool throttled;
    } cases[] = {
        {"one device again and again", {"--registration-limit", "1000000"}, true, 1, false},
        {"a new device each time", {"--registration-limit", "1000000", "--max-registrations", "40"}, false, 40, false},
        {"one peer too fast",
         {"--registration-limit", "5", "--registration-window", "2", "--max-registrations", "40"}, false, 40, true},
    };
    // With 64 characters of version and at least 500 of device in each, 2500 registrations carry
    // about 1.4 MB of text.
    constexpr int kFlood = 2500;
    const std::string version(64, 'v');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = std::filesystem::temp_directory_path() / ("velunora-flood-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        std::vector<std::string> args{"--port", "0", "--test-endpoints", "--content", VELUNORA_CONTENT_DIR,
                                      "--data", data.string()};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0) << server.log();
        auto client = server.client();

        int refused = 0;
        std::string retry_after;
        for (int i = 0; i < kFlood; ++i) {
            // The loop number in front makes each device different; without it all 2500 requests
            // name the same one.
            const std::string device = (c.one_device ? std::string() : std::to_string(i)) + std::string(500, 'd');
            auto res = client.Post("/api/user/loginfacebook", registration(version, "1", device), "application/json");
            ASSERT_TRUE(res) << i;
            if (res->status == 429) {
                ++refused;
                retry_after = res->get_header_value("Retry-After");
            } else {
                ASSERT_EQ(res->status, 200) << res->body;
            }
        }
        // Works both ways: the throttled case must see refusals, and the others must see none.
        EXPECT_EQ(refused > 0, c.throttled) << refused << " refused";
        if (c.throttled) {
            // atoi gives 0 for a missing or unreadable header, which falls outside the range. The
            // upper end is the window of 2 seconds.
            const int wait = std::atoi(retry_after.c_str());
            EXPECT_TRUE(wait >= 1 && wait <= 2) << "Retry-After: " << retry_after;
            // A whole window refills the peer's allowance.
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }

        auto normal = client.Post("/api/user/loginfacebook", registration("1.0", "1", "normal"), "application/json");
        ASSERT_TRUE(normal);
        EXPECT_EQ(normal->status, 200) << normal->body;
        const nlohmann::json rows = nlohmann::json::parse(client.Get("/test/registrations")->body)["data"];
        // The normal registration is a second device in the first case, so two rows are allowed
        // there. In the others the maximum stays 40, and the new row has to take the place of an
        // old one.
        EXPECT_LE(rows.size(), c.most_rows + (c.one_device ? 1 : 0));
        // Fatal, because back() must not be called on an empty list.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back()["tokendevice"], "normal");
        // The rows, and a write-ahead log cut back to 1 MiB after each checkpoint.
        EXPECT_LT(folder_size(data), 2u << 20);
        std::filesystem::remove_all(data);
    }
}

// A store of an earlier version, with a row for every registration, keeps
// the latest of each device.
TEST(ServerRegistrations, AnEarlierStoreKeepsOneRowPerDevice) {
    const auto data = std::filesystem::temp_directory_path() / ("velunora-old-store-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    // SQLite creates a missing database file but not the folder it lies in.
    std::filesystem::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "registrations.sqlite").c_str(), &db), SQLITE_OK);
    // The ids run 1 to 4 in the order of the values: device a has 1, 3 and 4, device b has 2. The
    // latest row of each is therefore 4 and 2.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE registrations (user_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " appversion TEXT NOT NULL, app_id INTEGER NOT NULL, tokendevice TEXT NOT NULL);"
                           "INSERT INTO registrations (appversion, app_id, tokendevice) VALUES"
                           " ('1.0', 1, 'a'), ('1.0', 1, 'b'), ('1.1', 1, 'a'), ('1.2', 1, 'a')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the server starts, so that this connection holds nothing on the file.
    sqlite3_close(db);

    ServerProcess server({"--port", "0", "--test-endpoints", "--content", VELUNORA_CONTENT_DIR, "--data",
                          data.string()});
    ASSERT_GT(server.port(), 0) << server.log();
    auto client = server.client();
    // Device b comes back with a newer version. It must update row 2 and not be given a new id.
    auto again = client.Post("/api/user/loginfacebook", registration("1.3", "1", "b"), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(nlohmann::json::parse(again->body)["data"]["user_id"], 2) << "a device keeps its id";
    const nlohmann::json rows = nlohmann::json::parse(client.Get("/test/registrations")->body)["data"];
    // Rows 1 and 3 of device a are gone. Row 2 now has version 1.3 and still comes before row 4,
    // though it was written last, so the list does not follow the time of the update.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["user_id"], 2);
    EXPECT_EQ(rows[0]["appversion"], "1.3");
    EXPECT_EQ(rows[1]["user_id"], 4);
    EXPECT_EQ(rows[1]["appversion"], "1.2");
    std::filesystem::remove_all(data);
}
