/*
 * Plays a sound file on the calling thread and returns only once it has ended or the cap has
 * passed. SDL's audio subsystem and the mixer device are opened for this one call and released in
 * reverse order, so no sound device stays held between chimes.
 */
#include "platform/desktop/agent/chime.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/log.h"

namespace platform {
namespace {

// A chime longer than this is cut: the agent has reminders to look after.
constexpr Uint32 kLongestMs = 10000;
constexpr Uint32 kPollMs = 20;

}  // namespace

bool play_chime(const std::string& file) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warn(std::string("reminders: no sound output: ") + SDL_GetError());
        return false;
    }
    bool played = false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
        if (Mix_Chunk* chunk = Mix_LoadWAV(file.c_str())) {
            if (Mix_PlayChannel(-1, chunk, 0) >= 0) {
                played = true;
                // Unsigned subtraction keeps the elapsed time right even when SDL_GetTicks() wraps
                // past zero.
                for (Uint32 start = SDL_GetTicks(); Mix_Playing(-1) && SDL_GetTicks() - start < kLongestMs;)
                    SDL_Delay(kPollMs);
            }
            Mix_HaltChannel(-1);
            Mix_FreeChunk(chunk);
        }
        if (!played) warn("reminders: cannot play " + file + ": " + Mix_GetError());
        Mix_CloseAudio();
    } else {
        warn(std::string("reminders: no sound output: ") + Mix_GetError());
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return played;
}

}  // namespace platform
