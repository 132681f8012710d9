/*
 * Checks which addresses may be handed to the desktop, how the device id persists, and how the
 * offline setting answers for the network. The id test builds a new DesktopSystem for each read,
 * so an id can carry over only through the folder on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/app/desktop_system.h"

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
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("desktop_system_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string first = DesktopSystem(dir.string(), false).device_id();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(DesktopSystem(dir.string(), false).device_id(), first);

    // A damaged file gets a fresh id rather than being trusted.
    std::ofstream(dir / "device-id") << "not an id";
    std::string second = DesktopSystem(dir.string(), false).device_id();
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 32u);
    EXPECT_EQ(DesktopSystem(dir.string(), false).device_id(), second);
    std::filesystem::remove_all(dir);

    // The folder is already deleted, and the answer follows the second constructor argument: false
    // reports the network reachable, true reports it not.
    EXPECT_TRUE(DesktopSystem(dir.string(), false).internet_reachable());
    EXPECT_FALSE(DesktopSystem(dir.string(), true).internet_reachable());
}
