/*
 * Reads data sets and locates files below one content folder. Both lookups check the name with
 * safe_relative() before joining it to the folder; a refused name is logged and gives the same
 * empty result as a missing file.
 */
#include "platform/file_resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace platform {

FileResources::FileResources(std::string content_dir) : dir_(std::move(content_dir)) {}

bool FileResources::safe_relative(const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    // Compares whole segments, so "a..b" passes while "a/.." fails on its second one. The <= also
    // admits the empty segment after a trailing slash.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> FileResources::load_text(const std::string& name) {
    if (!safe_relative(name)) {
        log("refusing data set name " + name);
        return std::nullopt;
    }
    std::ifstream in(dir_ + "/data/" + name + ".json", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string FileResources::file_path(const std::string& relative) {
    if (!safe_relative(relative)) {
        log("refusing content path " + relative);
        return {};
    }
    std::string p = dir_ + "/" + relative;
    // With an error code the check returns false on failure instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p : std::string();
}

}  // namespace platform
