/*
 * Keeps a window's place and size in a small JSON file and turns them into a rectangle that suits
 * the displays present now. Reading gives nothing for a missing, oversized or unparsable file, and
 * place_window takes that nothing as a first start: the default size, centred on the first
 * display. A kept rectangle goes to the display it covers most. Whenever there is a display, both
 * routes end in fit, which has the last word on size and place.
 */
#include "platform/desktop/app/window_geometry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/json.h"

namespace platform {
namespace {

constexpr int kMaxSide = 16384;
// With both limits kept, x + width is at most 1016384, far inside an int.
constexpr int kMaxPlace = 1000000;
// A window's file is a few dozen bytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 4096;

std::optional<int> whole_in(const Json& object, const char* key, int lo, int hi) {
    auto it = object.find(key);
    // Numbers written with a fraction are refused, even 10.0.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        auto u = it->get<std::uint64_t>();
        if (u > std::uint64_t(hi)) return std::nullopt;
        return int(u);
    }
    // Compared as 64 bits before narrowing, so a huge value is refused instead of wrapping into
    // the range.
    auto v = it->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return int(v);
}

long long overlap(const PixelRect& a, const PixelRect& b) {
    long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    // Both sides are tested, because two negative ones would multiply to a positive area.
    // Rectangles that only touch give 0.
    return w > 0 && h > 0 ? w * h : 0;
}

// Inside `area` as far as the minimum size lets it; a display smaller than
// that gets the window at its top left corner.
PixelRect fit(PixelRect r, const PixelRect& area) {
    r.w = std::max(kMinWindowWidth, std::min(r.w, area.w));
    r.h = std::max(kMinWindowHeight, std::min(r.h, area.h));
    // The size must be settled first, as the place depends on it. On an area from 0 to 1920, a
    // window 400 wide at 1800 moves to 1520. If the window is wider than the area, the inner
    // result lies left of it and the outer max brings it back to the edge.
    r.x = std::max(area.x, std::min(r.x, area.x + area.w - r.w));
    r.y = std::max(area.y, std::min(r.y, area.y + area.h - r.h));
    return r;
}

// The whole of a regular file of at most kMaxFileBytes. Opening does not
// wait (a FIFO left under the name would hold the start until a writer
// came), and anything but a regular file is refused.
std::optional<std::string> read_small_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // One byte over the limit: a file that fills all 4097 is too long, while one of exactly
        // 4096 still passes. The size is judged by what was read, not by what fstat said.
        text.emplace(kMaxFileBytes + 1, '\0');
        std::size_t got = 0;
        while (got < text->size()) {
            const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        if (got > kMaxFileBytes)
            text.reset();
        else
            text->resize(got);
    }
    ::close(fd);
    return text;
}

}  // namespace

std::optional<WindowGeometry> read_window_geometry(const std::string& path) {
    std::optional<std::string> text = read_small_file(path);
    if (!text) return std::nullopt;
    // The last argument turns exceptions off; bad text gives a discarded value instead.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto x = whole_in(j, "x", -kMaxPlace, kMaxPlace);
    auto y = whole_in(j, "y", -kMaxPlace, kMaxPlace);
    auto w = whole_in(j, "width", 1, kMaxSide);
    auto h = whole_in(j, "height", 1, kMaxSide);
    if (!x || !y || !w || !h) return std::nullopt;
    WindowGeometry g{{*x, *y, *w, *h}, false};
    // A file without this key is still good and means not maximised, but a value of another type
    // spoils the whole file.
    if (auto m = j.find("maximised"); m != j.end()) {
        if (!m->is_boolean()) return std::nullopt;
        g.maximised = m->get<bool>();
    }
    return g;
}

bool write_window_geometry(const std::string& path, const WindowGeometry& g, std::string* error) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The result is not looked at: if the folder is still missing, the write below has to fail.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::string text =
        OrderedJson{{"x", g.rect.x}, {"y", g.rect.y}, {"width", g.rect.w}, {"height", g.rect.h}, {"maximised", g.maximised}}
            .dump() +
        "\n";
    return AtomicFile::write_whole(path, text.data(), text.size(), error);
}

WindowGeometry place_window(const std::optional<WindowGeometry>& kept, const std::vector<PixelRect>& displays,
                            int default_w, int default_h) {
    // Kept even when the rectangle itself is of no use, such as one on a display that is gone.
    const bool maximised = kept && kept->maximised;
    if (displays.empty()) return {{0, 0, default_w, default_h}, maximised};
    if (kept) {
        const PixelRect* best = nullptr;
        long long most = 0;
        // Strictly more, so the first of equal displays wins and one that shares no area is never
        // chosen.
        for (const PixelRect& d : displays)
            if (long long o = overlap(kept->rect, d); o > most) {
                most = o;
                best = &d;
            }
        if (best) return {fit(kept->rect, *best), maximised};
    }
    // The default keeps its phone's shape when the display is too small for it.
    const PixelRect& area = displays.front();
    // Guards the divisions below against zero.
    default_w = std::max(default_w, 1);
    default_h = std::max(default_h, 1);
    // One factor for both sides: 400 x 800 on a display of 1000 x 600 gives min(1, 2.5, 0.75) =
    // 0.75, so 300 x 600 before the minimum size is applied.
    double scale = std::min({1.0, double(area.w) / default_w, double(area.h) / default_h});
    PixelRect r{0, 0, std::max(kMinWindowWidth, int(std::lround(default_w * scale))),
                std::max(kMinWindowHeight, int(std::lround(default_h * scale)))};
    r.x = area.x + (area.w - r.w) / 2;
    r.y = area.y + (area.h - r.h) / 2;
    // Centring a window larger than the display puts its corner outside; fit moves it back to the
    // display's corner.
    return {fit(r, area), maximised};
}

}  // namespace platform
