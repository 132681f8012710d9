#pragma once

#include <string>
#include <string_view>

// Reads bytes as UTF-8 text: well-formed sequences stay as they are, every
// malformed one becomes U+FFFD, so what follows (the JSON reader) always
// gets valid text whatever the server sent.
std::string TextoUtf8(std::string_view bytes);

// Length of a UTF-8 text in UTF-16 code units, the length a phone's string
// type reports: one per character, two for those beyond the basic plane.
std::size_t LongitudUtf16(std::string_view utf8);
