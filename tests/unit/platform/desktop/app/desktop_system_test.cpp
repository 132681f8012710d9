/*
 * Checks which addresses may be opened, how a device id persists in a folder, and how the outcome
 * of an opening gets back to the caller. The id checks build a new DesktopSystem for each read, so
 * an id that stays the same has come through the folder. The opening checks tie a ProgramLauncher
 * to the test backend's engine, call set_opener before open_url, and then step the backend until
 * the callback has run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/desktop/app/desktop_system.h"
#include "platform/desktop/app/program_launcher.h"
#include "platform/testing/test_backend.h"

using platform::DesktopSystem;

TEST(DesktopSystem, OpensOnlyWebAndMailAddresses) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.org/meditar?x=1", true},
        {"HTTP://example.org", true},
        {"mailto:ana@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopSystem::openable(c.url), c.openable) << c.url;
}

TEST(DesktopSystem, DeviceIdIsRandomAndKept) {
    auto dir = std::filesystem::temp_directory_path() / ("desktop_system_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string first = DesktopSystem(dir.string(), false).device_id();
    // 32 lowercase hex digits at 4 bits each make a 128-bit id.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(DesktopSystem(dir.string(), false).device_id(), first);

    // A damaged file gets a fresh id rather than being trusted.
    std::ofstream(dir / "device-id") << "not an id";
    std::string second = DesktopSystem(dir.string(), false).device_id();
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 32u);
    // The new id must have replaced the damaged text on disk, or this read would produce yet
    // another one.
    EXPECT_EQ(DesktopSystem(dir.string(), false).device_id(), second);
    std::filesystem::remove_all(dir);

    // The folder is already removed, so the two answers differ only by the constructor's flag.
    EXPECT_TRUE(DesktopSystem(dir.string(), false).internet_reachable());
    EXPECT_FALSE(DesktopSystem(dir.string(), true).internet_reachable());
}

// The browser's end reaches the main thread: a program that cannot be
// started, or exits with an error, has not opened the address.
TEST(DesktopSystem, ToldWhetherTheBrowserOpenedTheAddress) {
    platform::testing::TestBackend tb;
    platform::ProgramLauncher launcher(tb.engine);
    struct Case {
        std::vector<std::string> browser;
        const char* url;
        bool opened;
    } cases[] = {
        {{"true"}, "https://example.org", true},
        {{"sh", "-c", "exit 0"}, "https://example.org", true},
        {{"false"}, "https://example.org", false},
        {{"sh", "-c", "exit 3"}, "https://example.org", false},
        {{"velunora-no-such-browser"}, "https://example.org", false},
        {{"true"}, "file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        DesktopSystem system("/nonexistent", false);
        system.set_opener(&launcher, c.browser);
        std::optional<bool> opened;
        system.open_url(c.url, [&](bool ok) { opened = ok; });
        EXPECT_FALSE(opened) << "told later, on the main thread";
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!opened && std::chrono::steady_clock::now() < limit) {
            // The callback is delivered from within a step; the short sleep gives the child
            // process time to exit between steps.
            tb.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(opened) << c.browser[0];
        // In the last case the program would exit with 0, so the false result has to come from the
        // address being refused.
        EXPECT_EQ(*opened, c.opened) << c.browser[0] << " " << c.url;
    }

    // Without a launcher nothing opens.
    DesktopSystem bare("/nonexistent", false);
    std::optional<bool> opened;
    bare.open_url("https://example.org", [&](bool ok) { opened = ok; });
    tb.step();
    // An empty optional does not equal false, so this also proves that the callback ran, and
    // within a single step.
    EXPECT_EQ(opened, false);
}
