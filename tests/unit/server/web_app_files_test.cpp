// The browser build served by the local server under /app/, beside the API.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "server/server_process.h"

namespace fs = std::filesystem;

namespace {

// Any bytes do: the server sends the copy as it is.
const std::string kGzipCopy = std::string("\x1f\x8b\x08\0gzip-copy", 13);

// Each test gets its own small folder with a page, a wasm file and a script beside its gzip copy.
// The server is started by the test through start() and not by SetUp, so a test can add files or
// change the variable first.
class ServerWebApp : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. Tests in one process
        // reuse the same path, so TearDown has to empty it.
        dir_ = fs::temp_directory_path() / ("velunora-web-app-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a server can read it.
        std::ofstream(dir_ / "index.html") << "<!doctype html><title>Velunora</title>";
        // The length 8 is needed: the data starts with a zero byte, so a string built from the
        // bare literal would be empty.
        std::ofstream(dir_ / "velunora.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
        // What the build leaves beside a big file: its gzip copy.
        std::ofstream(dir_ / "velunora.js") << "var Module;";
        std::ofstream(dir_ / "velunora.js.gz", std::ios::binary) << kGzipCopy;
        // The child reads it at start.
        setenv("VELUNORA_WEB_APP_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELUNORA_WEB_APP_DIR");
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Port 0 lets the system pick a free port, which the tests read back with port(). Call this
    // after the variable is set, since a later change does not reach a running child.
    ServerProcess start() {
        return ServerProcess({"--port", "0", "--content", VELUNORA_CONTENT_DIR, "--media", VELUNORA_MEDIA_DIR});
    }
    fs::path dir_;
};

TEST_F(ServerWebApp, ServesThePageAndTheWasmTypeTheBrowserCompilesWhileItStreams) {
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client = server.client();

    auto page = client.Get("/app/");
    // The result holds no response when the request itself failed, so this must stop the test
    // before page is dereferenced.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>Velunora</title>"), std::string::npos);

    auto wasm = client.Get("/app/velunora.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    // Browsers refuse streaming compilation of wasm under another type.
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->body.size(), 8u);

    // Without the final slash a relative link in the page would resolve against the root:
    // velunora.js would become /velunora.js and not /app/velunora.js. Hence the redirect.
    auto bare = client.Get("/app");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 302);
    EXPECT_EQ(bare->get_header_value("Location"), "/app/");

    // Nothing outside the folder, and the API is still there.
    auto outside = client.Get("/app/../CMakeLists.txt");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
    auto themes = client.Get("/api/theme");
    ASSERT_TRUE(themes);
    // Any status but 404 will do; the check is that the route still exists, not what it answers.
    EXPECT_NE(themes->status, 404);
}

// What a browser needs to install the page as an app: the manifest in its
// own type, and a service worker it asks for again at every start, so an
// update of the app on the server is found.
TEST_F(ServerWebApp, TheManifestIconsAndServiceWorkerGoInTheirTypes) {
    std::ofstream(dir_ / "manifest.webmanifest") << R"({"name": "Velunora"})";
    std::ofstream(dir_ / "sw.js") << "importScripts('sw-push.js');";
    // These eight bytes are the PNG signature alone, with no picture after it. That is enough
    // here, as the test looks at the status and headers only.
    std::ofstream(dir_ / "icon-192.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client = server.client();
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/app/manifest.webmanifest", "application/manifest+json"},
        {"/app/sw.js", "text/javascript"},
        {"/app/icon-192.png", "image/png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = client.Get(c.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type);
        // no-cache lets the browser keep a copy but makes it ask the server before using it.
        EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-cache");
    }
}

TEST_F(ServerWebApp, TheGzipCopyGoesToAClientThatAcceptsIt) {
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client = server.client();
    // The client's own decompression would hide what was sent.
    client.set_decompress(false);
    // The cases follow HTTP's weights: "*" covers gzip, "gzip;q=0" refuses it, and "br;q=1.0,
    // gzip;q=0.8" still gets gzip although br is preferred, since the folder has no br copy.
    struct Case {
        const char* accept;
        bool gzip;
    } cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, gzip;q=0.8", true},
        {"*", true},
        {"", false},
        {"br", false},
        {"gzip;q=0", false},
        {"identity", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        httplib::Headers headers;
        // An empty entry means that the test adds no header, which is not the same as sending an
        // empty one.
        if (*c.accept) headers.emplace("Accept-Encoding", c.accept);
        auto js = client.Get("/app/velunora.js", headers);
        ASSERT_TRUE(js);
        EXPECT_EQ(js->status, 200);
        EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript");
        // Expected on the plain answer too: a shared cache holding either form must know that the
        // next client may need the other.
        EXPECT_EQ(js->get_header_value("Vary"), "Accept-Encoding");
        // get_header_value gives an empty string for a header that is absent, so the plain cases
        // check that none was sent.
        EXPECT_EQ(js->get_header_value("Content-Encoding"), c.gzip ? "gzip" : "");
        EXPECT_EQ(js->body, c.gzip ? kGzipCopy : "var Module;");
    }
    // A file without a copy goes as it is, even to a client that takes gzip.
    auto wasm = client.Get("/app/velunora.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(wasm->body.size(), 8u);
}

TEST_F(ServerWebApp, EveryFileIsAskedForAgainAndIsNotSentWhileUnchanged) {
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client = server.client();
    client.set_decompress(false);
    for (const char* path : {"/app/", "/app/velunora.wasm"}) {
        SCOPED_TRACE(path);
        auto first = client.Get(path);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
        const std::string etag = first->get_header_value("ETag");
        // Without a tag the conditional requests below would prove nothing.
        ASSERT_FALSE(etag.empty());
        auto again = client.Get(path, {{"If-None-Match", etag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());
        auto other = client.Get(path, {{"If-None-Match", "\"something-else\""}});
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 200);
    }
    // The gzip copy is another representation, with a tag of its own.
    auto plain = client.Get("/app/velunora.js");
    auto packed = client.Get("/app/velunora.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(plain && packed);
    // With a shared tag, a 304 could confirm a stored plain body to a client that was asking about
    // the packed one.
    EXPECT_NE(plain->get_header_value("ETag"), packed->get_header_value("ETag"));
    // A changed file has a new tag.
    const std::string before = plain->get_header_value("ETag");
    // Rewritten while the server runs, so an answer remembered from the start would fail here. The
    // text grows from 11 to 16 bytes, so the size changes as well as the time. The gzip copy keeps
    // its old bytes.
    std::ofstream(dir_ / "velunora.js") << "var Module = {};";
    auto changed = client.Get("/app/velunora.js", {{"If-None-Match", before}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "var Module = {};");
}

TEST_F(ServerWebApp, NothingOutsideTheFolderNorHidden) {
    fs::create_directories(dir_.parent_path() / ("velunora-web-secret-" + std::to_string(getpid())));
    const fs::path secret = dir_.parent_path() / ("velunora-web-secret-" + std::to_string(getpid())) / "key";
    std::ofstream(secret) << "secret";
    // The target exists and can be read, so a 404 for the link cannot come from a dangling link.
    fs::create_symlink(secret, dir_ / "link");
    std::ofstream(dir_ / ".hidden") << "hidden";
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    httplib::Client client = server.client();
    // Covers encoded dots, an encoded slash, a link that leads out, a dot file, a double slash
    // that could turn into an absolute path, and a plain missing file. All get the same 404.
    for (const char* path : {"/app/%2e%2e/CMakeLists.txt", "/app/..%2fCMakeLists.txt", "/app/link", "/app/.hidden",
                             "/app//etc/passwd", "/app/missing.js"}) {
        SCOPED_TRACE(path);
        auto r = client.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
    }
    // This folder is a sibling of dir_, so TearDown does not remove it.
    fs::remove_all(secret.parent_path());
}

TEST_F(ServerWebApp, AMissingFolderServesNothing) {
    // Replaces the value from SetUp. The server must still start and report a port; only the page
    // is absent.
    setenv("VELUNORA_WEB_APP_DIR", (dir_ / "none").c_str(), 1);
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    auto page = server.client().Get("/app/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
}

}  // namespace
