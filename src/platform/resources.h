#pragma once

#include <optional>
#include <string>

namespace platform {

// Authored data sets by resource name ("DataMeditaciones") and the folder of
// pictures that sprites name.
class Resources {
public:
    virtual ~Resources() = default;
    virtual std::optional<std::string> load_text(const std::string& name) = 0;
    // Full path of a content file ("img/logo.svg"); empty when missing.
    virtual std::string file_path(const std::string& relative) = 0;
};

}  // namespace platform
