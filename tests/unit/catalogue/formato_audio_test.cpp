/*
 * Checks how a download is recognised as MP3: by its declared type, by the frames in its bytes,
 * and by Comprobar, which applies both to a file and returns an empty string or the reason for
 * refusing. The inputs are the server's samples and byte sequences built here.
 */
#include "catalogue/formato_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/carpeta_datos.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Muestra(const std::string& nombre) { return CarpetaDatos::Leer(fs::path(VELUNORA_MEDIA_DIR) / nombre); }
Bytes Texto(const std::string& t) { return Bytes(t.begin(), t.end()); }

// A silent MPEG-1 layer III frame, 128 kbit/s at 48 kHz: 384 bytes.
Bytes Tramas(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) {
        // 144 * 128000 / 48000 = 384 with no padding byte, so the next header starts exactly where
        // this frame ends.
        Bytes t(384, 0);
        t[0] = 0xff, t[1] = 0xfb, t[2] = 0x94, t[3] = 0xc0;
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

TEST(FormatoAudio, LasMuestrasDelServidorSonMp3) {
    // Counted so that an empty media folder cannot pass unnoticed.
    int vistas = 0;
    for (const auto& e : fs::directory_iterator(VELUNORA_MEDIA_DIR)) {
        if (e.path().extension() != ".mp3") continue;
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_EQ(FormatoAudio::Comprobar(e.path().string(), "audio/mpeg"), "");
        ++vistas;
    }
    EXPECT_GE(vistas, 3);
}

TEST(FormatoAudio, LoQueNoEsMp3SeRechaza) {
    // The fixed seed gives the same megabyte on every run.
    std::mt19937 azar(7);
    Bytes aleatorio(1 << 20);
    for (auto& b : aleatorio) b = std::uint8_t(azar());
    Bytes etiquetaYBasura = Muestra("test_corta_1.mp3");
    etiquetaYBasura.resize(64);  // an ID3 tag's start, then nothing of audio
    // One header proves nothing, since its pattern can occur by chance, but two whole frames in a
    // row are enough. Frames are also found behind 100 bytes of something else.
    const struct Caso {
        const char* nombre;
        Bytes contenido;
        bool mp3;
    } casos[] = {
        {"html page", Texto("<!DOCTYPE html><html><body>Mantenimiento</body></html>"), false},
        {"json", Texto(R"({"status":"error"})"), false},
        {"random bytes", aleatorio, false},
        {"empty", {}, false},
        {"a tag and nothing", etiquetaYBasura, false},
        {"one frame header alone", [] { Bytes b = Tramas(1); b.resize(4); return b; }(), false},
        {"bare frames", Tramas(5), true},
        {"frames after junk", [] { Bytes b(100, 0); Bytes t = Tramas(4); b.insert(b.end(), t.begin(), t.end()); return b; }(), true},
        {"a short file of two frames", Tramas(2), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(FormatoAudio::PareceMp3(c.contenido), c.mp3);
    }
}

TEST(FormatoAudio, ElTipoDebeSerAudioOBytes) {
    // Case and parameters after the semicolon do not matter. A generic or absent type is let
    // through, which leaves the decision to the content.
    for (const char* tipo : {"audio/mpeg", "audio/mp3", "Audio/MPEG; charset=x", "application/octet-stream", ""})
        EXPECT_TRUE(FormatoAudio::TipoAceptable(tipo)) << tipo;
    for (const char* tipo : {"text/html", "text/html; charset=utf-8", "application/json", "text/plain", "image/png"})
        EXPECT_FALSE(FormatoAudio::TipoAceptable(tipo)) << tipo;

    CarpetaDatos carpeta;
    const std::string ruta = (carpeta.datos / "a.mp3").string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is checked.
    std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(Muestra("test_corta_2.mp3").data()),
                                                std::streamsize(Muestra("test_corta_2.mp3").size()));
    // The bytes are a real MP3, so the declared type alone is enough for a refusal.
    EXPECT_EQ(FormatoAudio::Comprobar(ruta, "text/html"), "la respuesta no es audio (text/html)");
    EXPECT_EQ(FormatoAudio::Comprobar(ruta, "audio/mpeg"), "");
}

}  // namespace
