/*
 * Turns a requested media name into a path inside one folder, in two stages. First the text alone
 * is checked and mapped to a flat file name, so a malformed name is refused before the disk is
 * touched. Then the file system resolves that name, and the result must be a regular file sitting
 * directly in the root.
 */
#include "media_library.h"

#include <string_view>

namespace fs = std::filesystem;

namespace {

// 1 to `most` letters, digits, "-", and "_" where `underscore`.
bool is_word(std::string_view text, size_t most, bool underscore) {
    if (text.empty() || text.size() > most) return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                        (underscore && c == '_');
        if (!ok) return false;
    }
    return true;
}

// The file a request's name stands for: "<name>.mp3" as it is, "<theme>/<id>.mp3"
// as "<theme>_<id>.mp3"; "" for any other name.
std::string file_name_for(std::string_view name) {
    constexpr std::string_view kExtension = ".mp3";
    if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension) return "";
    const std::string_view stem = name.substr(0, name.size() - kExtension.size());
    if (is_word(stem, 100, true)) return std::string(stem) + ".mp3";
    // For "rain/01.mp3" the stem "rain/01" fails the first test because of its slash, then splits
    // into "rain" and "01" and gives "rain_01.mp3".
    const size_t slash = stem.find('/');
    if (slash == std::string_view::npos) return "";
    const std::string_view theme = stem.substr(0, slash), id = stem.substr(slash + 1);
    // Neither half may hold "_": otherwise "a_b/c" and "a/b_c" would both stand for "a_b_c.mp3". A
    // second slash lands in the id and fails there.
    if (!is_word(theme, 50, false) || !is_word(id, 50, false)) return "";
    return std::string(theme) + "_" + std::string(id) + ".mp3";
}

}  // namespace

// Resolved once here, because find() compares it with the parent of a canonical path. The weak
// form also accepts a folder that does not exist.
MediaLibrary::MediaLibrary(fs::path root) : root_(fs::weakly_canonical(std::move(root))) {}

MediaLibrary::Result MediaLibrary::find(const std::string& name) const {
    Result result;
    const std::string file_name = file_name_for(name);
    if (file_name.empty()) {
        result.lookup = Lookup::bad_name;
        return result;
    }

    std::error_code ec;
    const fs::path file = fs::canonical(root_ / file_name, ec);
    // The result still has its initial value, missing, so a file that is absent or cannot be
    // resolved needs no assignment.
    if (ec || !fs::is_regular_file(file, ec)) return result;
    if (file.parent_path() != root_) {
        result.lookup = Lookup::bad_name;
        return result;
    }
    result.size = static_cast<size_t>(fs::file_size(file, ec));
    if (ec) return result;
    result.lookup = Lookup::found;
    result.file = file;
    return result;
}
