#pragma once

#include <filesystem>
#include <string>

namespace audio_test {

// Short clips rendered once per run into a temporary folder:
//   root/tono_1s.mp3, root/fondo_2s.ogg      (targets of hostile names)
//   root/datos/          the data folder: tono_1s.mp3, tono_3s.mp3,
//                        texto.mp3 (not audio), sub/tono_1s.mp3
//   root/musica/         a media folder: fondo_2s.ogg, fondo_corto.wav
//                        (0.5 s), roto.ogg (not audio)
// The tones are 440 Hz sines at half scale; the clips are soft chords.
struct Media {
    std::filesystem::path root;
    std::filesystem::path data() const { return root / "datos"; }
    std::filesystem::path music() const { return root / "musica"; }
    bool ok = false;
    std::string error;
};

const Media& media();

}  // namespace audio_test
