/*
 * Converts bytes to Base64 text and back, three bytes to four characters, with one alphabet string
 * driving both directions. Decoding strips white space first, then checks the length, and gives up
 * at the first bad character or misplaced padding without returning a partial result.
 */
#include "net/base64.h"

#include <array>
#include <cstdint>

namespace base64 {

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: 'A' maps to 0, '/' to 63, and everything outside it to -1,
// which the decoder takes as invalid.
constexpr std::array<std::int8_t, 256> TablaInversa() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlfabeto[i])] = std::int8_t(i);
    return t;
}
constexpr auto kValor = TablaInversa();

bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Codificar(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through uint8_t stops bytes from 0x80 up from being sign-extended over their
        // neighbours. "Man" becomes 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                          std::uint8_t(bytes[i + 2]);
        out += kAlfabeto[v >> 18];
        out += kAlfabeto[(v >> 12) & 63];
        out += kAlfabeto[(v >> 6) & 63];
        out += kAlfabeto[v & 63];
    }
    std::size_t resto = bytes.size() - i;
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (resto > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (resto == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += kAlfabeto[v >> 18];
        out += kAlfabeto[(v >> 12) & 63];
        out += resto == 2 ? kAlfabeto[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Decodificar(std::string_view texto) {
    std::string limpio;
    limpio.reserve(texto.size());
    for (char c : texto)
        if (!EsEspacio(c)) limpio += c;
    // Measured after stripping, so line breaks don't count. Empty text passes and decodes to an
    // empty string.
    if (limpio.size() % 4 != 0) return std::nullopt;

    std::string out;
    out.reserve(limpio.size() / 4 * 3);
    for (std::size_t i = 0; i < limpio.size(); i += 4) {
        const bool ultimo = i + 4 == limpio.size();
        int relleno = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = limpio[i + k];
            if (c == '=') {
                // Padding only closes the last group, and only its last one or two places.
                if (!ultimo || k < 2) return std::nullopt;
                ++relleno;
                // Padding still shifts six zero bits in, so the real bytes sit at the same
                // positions as in a full group.
                v <<= 6;
                continue;
            }
            // Rejects a character after padding within the group, as in "TQ=x".
            if (relleno > 0) return std::nullopt;
            std::int8_t d = kValor[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = v << 6 | std::uint32_t(d);
        }
        out += char(v >> 16);
        if (relleno < 2) out += char((v >> 8) & 0xff);
        if (relleno < 1) out += char(v & 0xff);
    }
    return out;
}

}  // namespace base64
