#include "catalogue/formato_audio.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// How far after the ID3 tag the first frame may start.
constexpr std::size_t kBusqueda = 64 * 1024;
constexpr int kTramasSeguidas = 3;

std::string Minusculas(std::string_view s) {
    std::string out;
    for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Size of an ID3v2 tag at the start, 0 when there is none.
std::size_t LargoId3(const std::vector<std::uint8_t>& b) {
    if (b.size() < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3') return 0;
    for (int i = 6; i < 10; ++i)
        if (b[i] & 0x80) return 0;
    const std::size_t tamano = (std::size_t(b[6]) << 21) | (std::size_t(b[7]) << 14) | (std::size_t(b[8]) << 7) | b[9];
    const bool pie = b[5] & 0x10;
    return 10 + tamano + (pie ? 10 : 0);
}

std::vector<std::uint8_t> Leer(const std::string& ruta, std::size_t desde, std::size_t cuantos) {
    std::ifstream in(ruta, std::ios::binary);
    std::vector<std::uint8_t> b(cuantos);
    if (!in.seekg(std::streamoff(desde))) return {};
    in.read(reinterpret_cast<char*>(b.data()), std::streamsize(cuantos));
    b.resize(std::size_t(in.gcount()));
    return b;
}

}  // namespace

std::size_t FormatoAudio::LargoTrama(const std::uint8_t* p) {
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int capa = (p[1] >> 1) & 3;     // 1: III, 2: II, 3: I
    const int iTasa = p[2] >> 4, iMuestreo = (p[2] >> 2) & 3, relleno = (p[2] >> 1) & 1;
    if (version == 1 || capa == 0 || iTasa == 0 || iTasa == 15 || iMuestreo == 3) return 0;
    static constexpr int kTasas[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2 and 2.5, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2 and 2.5, II and III
    };
    static constexpr int kMuestreos[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool v1 = version == 3;
    const int tabla = v1 ? 3 - capa : (capa == 3 ? 3 : 4);
    const long tasa = long(kTasas[tabla][iTasa]) * 1000;
    const long muestreo = kMuestreos[version][iMuestreo];
    if (capa == 3) return std::size_t((12 * tasa / muestreo + relleno) * 4);
    const long factor = (capa == 1 && !v1) ? 72 : 144;
    return std::size_t(factor * tasa / muestreo + relleno);
}

bool FormatoAudio::PareceMp3(const std::vector<std::uint8_t>& inicio) {
    const std::size_t desde = LargoId3(inicio);
    const std::size_t hasta = std::min(inicio.size(), desde + kBusqueda);
    for (std::size_t i = desde; i + 4 <= hasta; ++i) {
        std::size_t p = i;
        int seguidas = 0;
        while (seguidas < kTramasSeguidas && p + 4 <= inicio.size()) {
            const std::size_t largo = LargoTrama(&inicio[p]);
            // Every frame after the first keeps the first one's version, layer and rate.
            const bool otraForma =
                seguidas > 0 && (((inicio[p + 1] ^ inicio[i + 1]) & 0xfe) || ((inicio[p + 2] ^ inicio[i + 2]) & 0x0c));
            if (largo == 0 || otraForma) break;
            ++seguidas;
            p += largo;
        }
        // A short file whose frames end exactly at its end counts too.
        if (seguidas == kTramasSeguidas || (seguidas > 0 && p == inicio.size())) return true;
    }
    return false;
}

bool FormatoAudio::TipoAceptable(std::string_view tipo) {
    const std::string t = Minusculas(tipo.substr(0, tipo.find(';')));
    std::string_view v = t;
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v.empty() || v.starts_with("audio/") || v == "application/octet-stream";
}

std::string FormatoAudio::Comprobar(const std::string& ruta, const std::string& tipo) {
    if (!TipoAceptable(tipo)) return "la respuesta no es audio (" + tipo + ")";
    std::vector<std::uint8_t> inicio = Leer(ruta, 0, 16 * 1024);
    const std::size_t id3 = LargoId3(inicio);
    // Past a large tag (a cover picture), only what follows it is read.
    if (id3 > 0 && id3 + 1024 > inicio.size()) {
        // A stand-in empty tag in front keeps the offsets simple.
        std::vector<std::uint8_t> resto = Leer(ruta, id3, kBusqueda);
        inicio.resize(10);
        inicio[5] = inicio[6] = inicio[7] = inicio[8] = inicio[9] = 0;
        inicio.insert(inicio.end(), resto.begin(), resto.end());
    }
    if (!PareceMp3(inicio)) return "el contenido no es MP3";
    return {};
}
