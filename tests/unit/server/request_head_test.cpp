// The server's scanners of request heads, in-process: what each hostile form
// is refused with, and what is handed on to the HTTP library.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base_address.h"
#include "range_header.h"
#include "request_head.h"

namespace {

std::string request(const std::string& headers, const std::string& line = "POST /test/echo HTTP/1.1") {
    return line + "\r\nHost: a\r\n" + headers + "\r\n";
}

TEST(RequestHead, RefusesWhatCouldBeFramedTwoWays) {
    HeadLimits limits;
    limits.max_body = 1000;
    struct Case {
        const char* name;
        std::string head;
        int status;
    } cases[] = {
        {"length and chunked", request("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"), 400},
        {"chunked and length", request("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n"), 400},
        {"two lengths that differ", request("Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
        {"a list that differs", request("Content-Length: 5, 6\r\n"), 400},
        {"a negative length", request("Content-Length: -5\r\n"), 400},
        {"a length past any number", request("Content-Length: 99999999999999999999\r\n"), 400},
        {"a length with a sign", request("Content-Length: +5\r\n"), 400},
        {"an empty length", request("Content-Length:\r\n"), 400},
        {"a length past the body limit", request("Content-Length: 1001\r\n"), 413},
        {"a length at the body limit", request("Content-Length: 1000\r\n"), 0},
        {"a coding before chunked", request("Transfer-Encoding: gzip, chunked\r\n"), 501},
        {"chunked not last", request("Transfer-Encoding: chunked, gzip\r\n"), 400},
        {"chunked twice", request("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), 400},
        {"another coding alone", request("Transfer-Encoding: xchunked\r\n"), 400},
        {"chunked on HTTP/1.0", request("Transfer-Encoding: chunked\r\n", "POST / HTTP/1.0"), 400},
        {"space before the colon", request("Transfer-Encoding : chunked\r\n"), 400},
        {"a folded line", request("X-A: 1\r\n Transfer-Encoding: chunked\r\n"), 400},
        {"a control character",
         request("X-A: 1\x0b"
                 "2\r\n"),
         400},
        {"no colon", request("Content-Length 5\r\n"), 400},
        {"two spaces in the request line", request("", "GET  / HTTP/1.1"), 400},
        {"another version", request("", "GET / HTTP/2.0"), 505},
        {"no version", request("", "GET /"), 400},
        {"a path too long", request("", "GET /media/" + std::string(5000, 'a') + " HTTP/1.1"), 414},
        {"a long query", request("", "GET /dialog/share?href=" + std::string(5000, 'a') + " HTTP/1.1"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_head(c.head, limits).status, c.status);
    }
}

TEST(RequestHead, HandsOnOneFramingTheLibraryReadsAlike) {
    const HeadVerdict lengths = check_head(request("Content-Length: 05, 5\r\nContent-Length: 5\r\n"), HeadLimits{});
    ASSERT_EQ(lengths.status, 0) << lengths.reason;
    EXPECT_EQ(lengths.head, "POST /test/echo HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\n");

    const HeadVerdict chunked = check_head(request("Transfer-Encoding:  Chunked \r\n"), HeadLimits{});
    ASSERT_EQ(chunked.status, 0) << chunked.reason;
    EXPECT_EQ(chunked.head, "POST /test/echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n");

    // A body the library would not read for a GET would be read as the next request.
    const HeadVerdict get =
        check_head(request("Connection: keep-alive\r\nContent-Length: 40\r\n", "GET / HTTP/1.1"), HeadLimits{});
    ASSERT_EQ(get.status, 0) << get.reason;
    EXPECT_EQ(get.head, "GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 40\r\nConnection: close\r\n\r\n");
}

TEST(RequestHead, ThousandsOfRangesAreScannedNotMatched) {
    std::string dashes = "bytes=";
    for (int i = 0; i < 14000; ++i) dashes += "-,";
    const HeadVerdict dropped =
        check_head(request("Range: " + dashes + "\r\n", "GET /media/a.mp3 HTTP/1.1"), HeadLimits{});
    ASSERT_EQ(dropped.status, 0) << dropped.reason;
    EXPECT_EQ(dropped.head.find("Range"), std::string::npos);

    std::string whole = "bytes=0-";
    for (int i = 0; i < 9000; ++i) whole += ",0-";
    const HeadVerdict merged =
        check_head(request("Range: " + whole + "\r\n", "GET /media/a.mp3 HTTP/1.1"), HeadLimits{});
    ASSERT_EQ(merged.status, 0) << merged.reason;
    EXPECT_NE(merged.head.find("\r\nRange: bytes=0-\r\n"), std::string::npos) << merged.head;
}

TEST(RangeHeader, MergesWhatOverlapsAndDropsWhatMeansNothing) {
    std::string scattered64 = "bytes=0-0", scattered65;
    for (int i = 1; i < 64; ++i) scattered64 += "," + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    scattered65 = scattered64 + ",200-200";
    struct Case {
        std::string value;
        std::string passed;
    } cases[] = {
        {"bytes=0-9, 20-29,-5", "bytes=0-9,20-29,-5"},
        {"bytes=10-19,0-9", "bytes=0-19"},
        {"bytes=5-10,0-", "bytes=0-"},
        {"bytes=0-4,\t6-", "bytes=0-4,6-"},
        {"bytes=-5,-10,-0", "bytes=-10"},
        {"bytes=0-999999999999999999", "bytes=0-999999999999999999"},
        {scattered64, scattered64},
        {scattered65, ""},
        {"bytes=0-9999999999999999999", ""},
        {"bytes=-", ""},
        {"bytes=9-3", ""},
        {"bytes=0-1,", ""},
        {"bytes=", ""},
        {"bytes=abc", ""},
        {"bytes=1-2-3", ""},
        {"items=0-5", ""},
        {"Bytes=0-5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(canonical_range(c.value), c.passed);
    }
}

TEST(HeadScanner, EndsAtTheFirstEmptyLineAndRefusesBareBreaks) {
    struct Case {
        const char* name;
        std::string bytes;
        HeadScanner::State state;
    } cases[] = {
        {"whole", "GET / HTTP/1.1\r\nHost: a\r\n\r\nbody\n", HeadScanner::State::complete},
        {"a bare LF", "GET / HTTP/1.1\nHost: a\n\n", HeadScanner::State::malformed},
        {"a bare LF after a header", "GET / HTTP/1.1\r\nHost: a\n", HeadScanner::State::malformed},
        {"a bare CR", "GET / HTTP/1.1\rHost: a\r\n\r\n", HeadScanner::State::malformed},
        {"a NUL", std::string("GET / HTTP/1.1\r\nX: \0\r\n", 22), HeadScanner::State::malformed},
        {"a CR whose LF is yet to come", "GET / HTTP/1.1\r\nHost: a\r\n\r", HeadScanner::State::incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadScanner scanner;
        EXPECT_EQ(scanner.scan(c.bytes), c.state);
    }

    // Byte by byte, as a slow client sends it.
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    HeadScanner scanner;
    std::string arrived;
    for (char c : head) {
        arrived += c;
        const HeadScanner::State state = scanner.scan(arrived);
        EXPECT_EQ(state, arrived.size() == head.size() ? HeadScanner::State::complete : HeadScanner::State::incomplete);
    }
    EXPECT_EQ(scanner.end(), head.size());
}

TEST(PlainHost, NamesAddressesAndPortsOnly) {
    struct Case {
        std::string host;
        bool plain;
    } cases[] = {
        {"127.0.0.1:8080", true},
        {"localhost", true},
        {"api.velunora-app.example", true},
        {"[::1]:80", true},
        {std::string(63, 'a') + ".b", true},
        {std::string(64, 'a') + ".b", false},
        {"-a.b", false},
        {"a-.b", false},
        {"a..b", false},
        {"a.", false},
        {"", false},
        {"a:123456", false},
        {"a:", false},
        {"a:8x", false},
        {"[::1", false},
        {"[g::1]", false},
        {"a b", false},
        {"a/b", false},
        {std::string(300, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(is_plain_host(c.host), c.plain);
    }
}

}  // namespace
