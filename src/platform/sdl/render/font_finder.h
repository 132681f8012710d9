#pragma once

#include <optional>
#include <string>

namespace platform {

// The two faces text is drawn with. `bold` may equal `regular` when a family
// ships no bold file; the text renderer then emboldens it.
struct FontFiles {
    std::string regular;
    std::string bold;
};

// Looks for Noto Sans, then DejaVu Sans, in `override_dir` when given (and
// only there), else in the system font folders. On failure `error` says what
// to install.
std::optional<FontFiles> find_fonts(const std::string& override_dir, std::string& error);

}  // namespace platform
