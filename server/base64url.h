#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 with the URL-safe alphabet and no padding, as Web Push writes keys
// and tokens.
std::string base64url_encode(std::string_view bytes);

// Nothing for a character outside the alphabet, padding, or a length that no
// encoding has.
std::optional<std::string> base64url_decode(std::string_view text);
