#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The folder of generated MP3 files. Requests name a file in one of two forms:
// "<name>.mp3", or "<theme>/<id>.mp3" as the catalogue writes its addresses, which
// is the file "<theme>_<id>.mp3". Names are plain words (letters, digits, "_", "-"),
// so no request can climb out of the folder; a file that resolves outside it (a
// symbolic link, say) is refused all the same.
class MediaLibrary {
public:
    explicit MediaLibrary(std::filesystem::path root);

    enum class Lookup { found, bad_name, missing };
    struct Result {
        Lookup lookup = Lookup::missing;
        std::filesystem::path file;
        size_t size = 0;
    };

    // `name` is the request path after the media prefix, already percent-decoded.
    Result find(const std::string& name) const;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};
