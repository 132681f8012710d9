/*
 * Renders short clips by running SoX as a child process, into a folder named after the process id
 * so that parallel test processes do not share one. The first call to media() builds the folder
 * and later calls return the same object. When a render fails, ok stays false and error holds the
 * command, so callers check ok before touching the paths.
 */
#include "support/audio_media.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace audio_test {

namespace {

// Renders with SoX; arguments are fixed here and paths come from the
// temporary folder, quoted.
bool render(const std::filesystem::path& out, int voices, int channels, const std::string& synth,
            std::string& error) {
    std::string path = out.string();
    // The path goes between single quotes in the shell command, so a quote inside it would end the
    // quoting early.
    if (path.find('\'') != std::string::npos) {
        error = "unusable temporary path " + path;
        return false;
    }
    // The first -c sets the channels synth fills, the second those of the file: a chord makes 3
    // voices and remix folds them into 2.
    std::string command = "sox -q -r 44100 -c " + std::to_string(voices) + " -n -c " + std::to_string(channels) +
                          " '" + path + "' synth " + synth + " 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out)) {
        error = "cannot render test audio (is SoX with MP3 support installed?): " + command;
        return false;
    }
    return true;
}

struct Folder : Media {
    Folder() {
        root = std::filesystem::temp_directory_path() / ("velunora-audio-" + std::to_string(getpid()));
        std::filesystem::create_directories(data() / "sub");
        std::filesystem::create_directories(music());
        const std::string tone = " sine 440 gain -6";
        // Each remix output weighs the three sines by amounts that add up to 0.7, so their sum
        // stays below full scale.
        const std::string chord = " sine 220 sine 277 sine 330 remix 1v0.3,2v0.2,3v0.2 1v0.2,2v0.2,3v0.3";
        ok = render(data() / "tono_1s.mp3", 1, 1, "1" + tone, error) &&
             render(data() / "tono_3s.mp3", 1, 1, "3" + tone, error) &&
             render(music() / "fondo_2s.ogg", 3, 2, "2" + chord, error) &&
             render(music() / "fondo_corto.wav", 3, 2, "0.5" + chord, error);
        // The copies below read rendered files, and copy_file throws when its source is missing.
        if (!ok) return;
        std::filesystem::copy_file(data() / "tono_1s.mp3", root / "tono_1s.mp3");
        std::filesystem::copy_file(data() / "tono_1s.mp3", data() / "sub" / "tono_1s.mp3");
        std::filesystem::copy_file(music() / "fondo_2s.ogg", root / "fondo_2s.ogg");
        std::ofstream(data() / "texto.mp3") << "not an MP3 at all\n";
        std::ofstream(music() / "roto.ogg") << "OggS and then nothing\n";
    }
    ~Folder() {
        // With an error code, remove_all reports failure without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

const Media& media() {
    static Folder folder;
    return folder;
}

}  // namespace audio_test
