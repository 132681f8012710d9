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

class ServerWebApp : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velunora-web-app-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "index.html") << "<!doctype html><title>Velunora</title>";
        std::ofstream(dir_ / "velunora.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
        // The child reads it at start.
        setenv("VELUNORA_WEB_APP_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELUNORA_WEB_APP_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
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
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>Velunora</title>"), std::string::npos);

    auto wasm = client.Get("/app/velunora.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->body.size(), 8u);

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
    EXPECT_NE(themes->status, 404);
}

TEST_F(ServerWebApp, AMissingFolderServesNothing) {
    setenv("VELUNORA_WEB_APP_DIR", (dir_ / "none").c_str(), 1);
    ServerProcess server = start();
    ASSERT_GT(server.port(), 0) << server.log();
    auto page = server.client().Get("/app/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
}

}  // namespace
