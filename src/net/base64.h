#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 with padding (alphabet A-Z a-z 0-9 + /). Bytes travel in
// std::string.
namespace base64 {

std::string Codificar(std::string_view bytes);
// Nothing when the text is not Base64: a character outside the alphabet, a
// length that is not a multiple of four, or padding before the end. Line
// breaks and spaces between groups are skipped, as servers often wrap.
std::optional<std::string> Decodificar(std::string_view texto);

}  // namespace base64
