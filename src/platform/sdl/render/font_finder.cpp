/*
 * Finds a regular and a bold font file by trying a fixed list of families, either directly in the
 * override folder or under the system font roots. The first family whose regular file exists wins,
 * and a failure fills in an error message instead of throwing.
 */
#include "platform/sdl/render/font_finder.h"

#include <array>
#include <filesystem>

namespace platform {
namespace {

struct Family {
    const char* folder;  // under a system font root
    const char* regular;
    const char* bold;
};

// In order of preference.
constexpr std::array<Family, 2> kFamilies{{
    {"truetype/noto", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
    {"truetype/dejavu", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
}};

constexpr std::array<const char*, 2> kSystemRoots{"/usr/share/fonts", "/usr/local/share/fonts"};

bool is_file(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The regular file decides; without a bold one its path is given for both faces.
std::optional<FontFiles> in_folder(const std::filesystem::path& dir, const Family& f) {
    auto regular = dir / f.regular;
    if (!is_file(regular)) return std::nullopt;
    auto bold = dir / f.bold;
    return FontFiles{regular.string(), is_file(bold) ? bold.string() : regular.string()};
}

}  // namespace

std::optional<FontFiles> find_fonts(const std::string& override_dir, std::string& error) {
    if (!override_dir.empty()) {
        for (const Family& f : kFamilies)
            if (auto found = in_folder(override_dir, f)) return found;
        error = "no font in VELUNORA_FONT_DIR=" + override_dir +
                ": it must hold NotoSans-Regular.ttf or DejaVuSans.ttf";
        return std::nullopt;
    }
    // Family before root: Noto under /usr/local/share/fonts is taken ahead of DejaVu under
    // /usr/share/fonts.
    for (const Family& f : kFamilies)
        for (const char* root : kSystemRoots)
            if (auto found = in_folder(std::filesystem::path(root) / f.folder, f)) return found;
    error = "no font found: install the fonts-noto-core or fonts-dejavu-core package, "
            "or set VELUNORA_FONT_DIR to a folder with NotoSans-Regular.ttf or DejaVuSans.ttf";
    return std::nullopt;
}

}  // namespace platform
