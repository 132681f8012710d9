#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a downloaded meditation must be before it takes its cache name: an
// MP3. The answer's type must be audio or plain bytes (never a page or
// JSON), and the file must open with an ID3 tag or directly with MPEG audio
// frames, three in a row where each header says the next one starts.
class FormatoAudio {
public:
    FormatoAudio() = delete;

    // The empty text for an acceptable download, else why not. Runs on the
    // HTTP client's thread: it reads the file and touches nothing else.
    static std::string Comprobar(const std::string& ruta, const std::string& tipo);

    static bool TipoAceptable(std::string_view tipo);
    // `inicio`: the first bytes of the file (an ID3 tag is skipped only as
    // far as these reach).
    static bool PareceMp3(const std::vector<std::uint8_t>& inicio);
    // The length of the MPEG audio frame whose header starts at `p`, 0 when
    // no valid header starts there.
    static std::size_t LargoTrama(const std::uint8_t* p);
};
