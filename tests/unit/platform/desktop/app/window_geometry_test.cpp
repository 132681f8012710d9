#include "platform/desktop/app/window_geometry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/app/window_geometry_keeper.h"

using platform::PixelRect;
using platform::WindowGeometry;

namespace platform {
void PrintTo(const WindowGeometry& g, std::ostream* os) {
    *os << g.rect.x << "," << g.rect.y << " " << g.rect.w << "x" << g.rect.h << (g.maximised ? " maximised" : "");
}
}  // namespace platform

namespace {

namespace fs = std::filesystem;

// A laptop's screen with a panel along its top, and a second display to its right.
const std::vector<PixelRect> kDisplays = {{0, 27, 1920, 1053}, {1920, 0, 1280, 1024}};
// 540 × 960 centred in the first display's usable part.
const WindowGeometry kDefault{{690, 73, 540, 960}, false};

class StateFolder : public ::testing::Test {
protected:
    StateFolder() {
        std::string tmpl = (fs::temp_directory_path() / "velunora-state-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp";
        folder = tmpl;
    }
    ~StateFolder() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    fs::path file() const { return folder / "window.json"; }
};

struct KeptCase {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file at all
    WindowGeometry opens_at;
};

class KeptGeometry : public StateFolder, public ::testing::WithParamInterface<KeptCase> {};

// What the file says, and where the window then opens on kDisplays.
TEST_P(KeptGeometry, OpensWhereTheFileSaysOrAtTheDefault) {
    const KeptCase& c = GetParam();
    if (c.text) std::ofstream(file(), std::ios::binary) << *c.text;
    std::optional<WindowGeometry> kept = platform::read_window_geometry(file().string());
    EXPECT_EQ(platform::place_window(kept, kDisplays, 540, 960), c.opens_at);
}

const std::string kHuge = "{\"x\":1,\"y\":1,\"width\":600,\"height\":1000" + std::string(5000, ' ') + "}";

INSTANTIATE_TEST_SUITE_P(
    Files, KeptGeometry,
    ::testing::Values(
        KeptCase{"Good", R"({"x":100,"y":200,"width":600,"height":800,"maximised":false})", {{100, 200, 600, 800}, false}},
        KeptCase{"Maximised", R"({"x":100,"y":200,"width":600,"height":800,"maximised":true})", {{100, 200, 600, 800}, true}},
        KeptCase{"OnTheSecondDisplay", R"({"x":2000,"y":10,"width":700,"height":900})", {{2000, 10, 700, 900}, false}},
        KeptCase{"Missing", std::nullopt, kDefault},
        KeptCase{"Empty", "", kDefault},
        KeptCase{"Truncated", R"({"x":100,"y":200,"wid)", kDefault},
        KeptCase{"Garbage", std::string("\x7f" "ELF\x02\x01\x00\xff\xfe", 9), kDefault},
        KeptCase{"NotAnObject", "[100, 200, 600, 1000]", kDefault},
        KeptCase{"SideMissing", R"({"x":100,"y":200,"width":600})", kDefault},
        KeptCase{"SideAsText", R"({"x":100,"y":200,"width":"600","height":1000})", kDefault},
        KeptCase{"SideFractional", R"({"x":100,"y":200,"width":600.5,"height":1000})", kDefault},
        KeptCase{"NegativeSide", R"({"x":100,"y":200,"width":-600,"height":1000})", kDefault},
        KeptCase{"ZeroSide", R"({"x":100,"y":200,"width":600,"height":0})", kDefault},
        KeptCase{"AbsurdSide", R"({"x":100,"y":200,"width":100000,"height":1000})", kDefault},
        KeptCase{"SideBeyond64Bits", R"({"x":100,"y":200,"width":18446744073709551615,"height":1000})", kDefault},
        KeptCase{"AbsurdPlace", R"({"x":-5000000000,"y":200,"width":600,"height":1000})", kDefault},
        KeptCase{"MaximisedNotABoolean", R"({"x":100,"y":200,"width":600,"height":1000,"maximised":"yes"})", kDefault},
        KeptCase{"TooLargeToBeOne", kHuge, kDefault},
        // A monitor unplugged since: the default, still maximised if it was.
        KeptCase{"OffEveryDisplay", R"({"x":-3000,"y":200,"width":600,"height":1000,"maximised":true})",
                 {kDefault.rect, true}},
        KeptCase{"SmallerThanMinimum", R"({"x":100,"y":200,"width":100,"height":100})", {{100, 200, 360, 640}, false}},
        // Larger than the display: as large as its usable part, inside it.
        KeptCase{"LargerThanTheDisplay", R"({"x":100,"y":0,"width":3000,"height":2000})", {{0, 27, 1920, 1053}, false}},
        // Under the panel and past the left edge: moved fully inside.
        KeptCase{"PartlyOff", R"({"x":-200,"y":-100,"width":600,"height":900})", {{0, 27, 600, 900}, false}}),
    [](const ::testing::TestParamInfo<KeptCase>& c) { return std::string(c.param.name); });

// Something that is no file under the name, a FIFO above all, whose open
// would wait for a writer: the start goes on at the default, at once.
TEST_F(StateFolder, WhatIsNoRegularFileIsNotReadAndHoldsNothingUp) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    } cases[] = {{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
                 {"folder", [](const fs::path& p) { fs::create_directory(p); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file());
        c.make(file());
        auto read = std::async(std::launch::async, [path = file().string()] { return platform::read_window_geometry(path); });
        const bool at_once = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(at_once) << "the read waits";
        // A writer lets a waiting open go, so the test ends either way.
        if (!at_once) ::close(::open(file().c_str(), O_WRONLY | O_NONBLOCK));
        EXPECT_EQ(read.get(), std::nullopt);
    }
}

TEST_F(StateFolder, AWrittenGeometryReadsBackWholeAndLeavesNoPart) {
    const std::string path = (folder / "velunora" / "window.json").string();
    WindowGeometry g{{-40, 2100, 720, 1280}, true};
    std::string error;
    ASSERT_TRUE(platform::write_window_geometry(path, g, &error)) << error;  // makes the folder
    EXPECT_EQ(platform::read_window_geometry(path), g);
    g.maximised = false;
    ASSERT_TRUE(platform::write_window_geometry(path, g, &error)) << error;
    EXPECT_EQ(platform::read_window_geometry(path), g);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "velunora"), fs::directory_iterator()), 1);
}

TEST_F(StateFolder, AFolderThatCannotBeMadeFailsWithAReason) {
    std::ofstream(folder / "file") << "x";
    std::string error;
    EXPECT_FALSE(platform::write_window_geometry((folder / "file" / "window.json").string(), {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PlaceWindow, DisplaysTooSmallOrNone) {
    // The default keeps its shape when shrunk to fit a short display.
    EXPECT_EQ(platform::place_window(std::nullopt, {{0, 0, 1366, 700}}, 540, 960),
              (WindowGeometry{{486, 0, 394, 700}, false}));
    // Never below the minimum, even on a display smaller than it.
    EXPECT_EQ(platform::place_window(std::nullopt, {{0, 0, 320, 480}}, 540, 960),
              (WindowGeometry{{0, 0, 360, 640}, false}));
    EXPECT_EQ(platform::place_window(WindowGeometry{{10, 10, 600, 900}, false}, {{0, 0, 320, 480}}, 540, 960),
              (WindowGeometry{{0, 0, 360, 640}, false}));
    EXPECT_EQ(platform::place_window(std::nullopt, {}, 540, 960), (WindowGeometry{{0, 0, 540, 960}, false}));
}

TEST(PlaceWindow, AWindowAcrossTwoDisplaysGoesToTheOneHoldingMostOfIt) {
    EXPECT_EQ(platform::place_window(WindowGeometry{{1800, 100, 600, 900}, false}, kDisplays, 540, 960),
              (WindowGeometry{{1920, 100, 600, 900}, false}));
    EXPECT_EQ(platform::place_window(WindowGeometry{{1500, 100, 600, 900}, false}, kDisplays, 540, 960),
              (WindowGeometry{{1320, 100, 600, 900}, false}));
}

using Clock = platform::WindowGeometryKeeper::Clock;
using namespace std::chrono_literals;
const Clock::time_point t0{};
const PixelRect kOpened{690, 73, 540, 960};

// A drag sends a move per pointer step: the file is written at most once a
// second, with the last place, and what is left at close.
TEST_F(StateFolder, KeeperWritesAtMostOnceASecondAndAtClose) {
    platform::WindowGeometryKeeper keeper(file().string(), std::nullopt, kOpened, t0);
    for (int i = 0; i < 50; ++i) {
        keeper.note({i, 10, 540, 960}, false, t0 + i * 10ms);
        keeper.tick(t0 + i * 10ms);
    }
    EXPECT_EQ(keeper.writes(), 0) << "nothing within the first second";
    EXPECT_FALSE(fs::exists(file()));
    keeper.tick(t0 + 1s);
    EXPECT_EQ(keeper.writes(), 1);
    EXPECT_EQ(platform::read_window_geometry(file().string()), (WindowGeometry{{49, 10, 540, 960}, false}));
    keeper.note({60, 10, 540, 960}, false, t0 + 1400ms);
    keeper.tick(t0 + 1500ms);
    EXPECT_EQ(keeper.writes(), 1);
    keeper.flush();
    EXPECT_EQ(keeper.writes(), 2);
    EXPECT_EQ(platform::read_window_geometry(file().string()), (WindowGeometry{{60, 10, 540, 960}, false}));
    keeper.flush();
    EXPECT_EQ(keeper.writes(), 2) << "nothing new to write";
}

TEST_F(StateFolder, KeeperWritesNothingWhileTheWindowIsAsTheFileSays) {
    const WindowGeometry g{{100, 200, 600, 1000}, false};
    platform::WindowGeometryKeeper keeper(file().string(), g, g.rect, t0);
    keeper.note(g.rect, false, t0 + 10ms);
    keeper.tick(t0 + 5s);
    keeper.flush();
    EXPECT_EQ(keeper.writes(), 0);
    // Moved and moved back before the write: nothing either.
    keeper.note({300, 200, 600, 1000}, false, t0 + 6s);
    keeper.note(g.rect, false, t0 + 7s);
    keeper.flush();
    EXPECT_EQ(keeper.writes(), 0);
    EXPECT_FALSE(fs::exists(file()));
}

// Maximised, the window keeps the rectangle it is restored to, whether the
// window manager says so before resizing it or a moment after.
TEST_F(StateFolder, AMaximisedWindowKeepsItsNormalRectangle) {
    const PixelRect normal{100, 200, 600, 800}, full{0, 27, 1920, 1053};
    struct Case {
        const char* order;
        std::vector<std::pair<PixelRect, bool>> events;  // each 100 ms after the last
    } cases[] = {
        {"state first", {{normal, true}, {full, true}}},
        {"size first", {{full, false}, {full, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        platform::WindowGeometryKeeper keeper(file().string(), std::nullopt, kOpened, t0);
        keeper.note(normal, false, t0 + 1s);  // the user's own resize
        Clock::time_point t = t0 + 5s;
        for (const auto& [rect, maximised] : c.events) keeper.note(rect, maximised, t += 100ms);
        EXPECT_EQ(keeper.current(), (WindowGeometry{normal, true}));
        // Restored: the normal rectangle again, no longer maximised.
        keeper.note(full, false, t += 100ms);
        keeper.note(normal, false, t += 100ms);
        keeper.flush();
        EXPECT_EQ(platform::read_window_geometry(file().string()), (WindowGeometry{normal, false}));
    }
    // A resize well before the maximise is the user's own.
    platform::WindowGeometryKeeper keeper(file().string(), std::nullopt, kOpened, t0);
    keeper.note(normal, false, t0 + 5s);
    keeper.note(normal, true, t0 + 8s);
    EXPECT_EQ(keeper.current(), (WindowGeometry{normal, true}));
}

}  // namespace
