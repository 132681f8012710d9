#pragma once

#include <string>

#include "platform/resources.h"

namespace platform {

// The content folder on disk: data sets in data/<name>.json, pictures by
// their path inside the folder. Names that would leave the folder are refused.
class FileResources : public Resources {
public:
    explicit FileResources(std::string content_dir);

    std::optional<std::string> load_text(const std::string& name) override;
    std::string file_path(const std::string& relative) override;

    // A relative path that stays inside the folder: no "..", not absolute.
    static bool safe_relative(const std::string& relative);

private:
    std::string dir_;
};

}  // namespace platform
