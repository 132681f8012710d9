#pragma once

#include <string>

// A downloaded MP3 stored in the app's data folder, played by streaming it
// from there. Empty when the download failed.
struct ClipAudio {
    std::string archivo;  // file name inside the data folder

    bool vacio() const { return archivo.empty(); }
};
