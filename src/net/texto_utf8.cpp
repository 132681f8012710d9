#include "net/texto_utf8.h"

namespace {

constexpr std::string_view kReemplazo = "\xEF\xBF\xBD";

}  // namespace

std::string TextoUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // Length of the sequence and the range allowed for its second byte,
        // which rules out overlong forms, surrogates and values past U+10FFFF.
        std::size_t largo = 0;
        unsigned char min = 0x80, max = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) largo = 2;
        else if (b == 0xE0) largo = 3, min = 0xA0;
        else if (b == 0xED) largo = 3, max = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) largo = 3;
        else if (b == 0xF0) largo = 4, min = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) largo = 4;
        else if (b == 0xF4) largo = 4, max = 0x8F;

        std::size_t j = 1;
        if (largo > 0) {
            for (; j < largo && i + j < n; ++j) {
                const unsigned char c = static_cast<unsigned char>(bytes[i + j]);
                const unsigned char lo = j == 1 ? min : 0x80, hi = j == 1 ? max : 0xBF;
                if (c < lo || c > hi) break;
            }
        }
        if (largo > 0 && j == largo) {
            out.append(bytes.substr(i, largo));
        } else {
            // One replacement for the longest start of a sequence that could
            // have been valid.
            out += kReemplazo;
        }
        i += j;
    }
    return out;
}

std::size_t LongitudUtf16(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char b : utf8) {
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte
        n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}
