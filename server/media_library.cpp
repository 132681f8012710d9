/*
 * Maps a requested name to a regular file directly inside the root: a pattern decides the form,
 * the file name is rebuilt from the matched parts, and the resolved path is compared with the
 * root.
 */
#include "media_library.h"

#include <regex>

namespace fs = std::filesystem;

// Resolved once here, because find compares it with the parent of a canonical path.
MediaLibrary::MediaLibrary(fs::path root) : root_(fs::weakly_canonical(std::move(root))) {}

MediaLibrary::Result MediaLibrary::find(const std::string& name) const {
    static const std::regex flat(R"(^([A-Za-z0-9_-]{1,100})\.mp3$)");
    static const std::regex nested(R"(^([A-Za-z0-9-]{1,50})/([A-Za-z0-9-]{1,50})\.mp3$)");

    Result result;
    std::smatch match;
    std::string file_name;
    if (std::regex_match(name, match, flat)) {
        file_name = match[1].str() + ".mp3";
    } else if (std::regex_match(name, match, nested)) {
        // "sleep/3.mp3" becomes "sleep_3.mp3".
        file_name = match[1].str() + "_" + match[2].str() + ".mp3";
    } else {
        result.lookup = Lookup::bad_name;
        return result;
    }

    std::error_code ec;
    const fs::path file = fs::canonical(root_ / file_name, ec);
    // `lookup` starts as missing, which is what this return reports.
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
