#pragma once

#include <string>

namespace platform {

// Plays a short sound file (Ogg Vorbis, WAV) to its end, for a desktop whose
// notification service plays none. False, with the reason logged, when it
// could not.
bool play_chime(const std::string& file);

}  // namespace platform
