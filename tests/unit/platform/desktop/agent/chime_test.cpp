// The agent's own chime, for a desktop that plays none (the tests' sound
// output is SDL's dummy driver).
#include "platform/desktop/agent/chime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CampanaAgente, PlaysTheReminderSoundAndSaysWhenItCannot) {
    const std::string audio = std::string(VELUNORA_MEDIA_DIR) + "/audio/";
    EXPECT_TRUE(platform::play_chime(audio + "notification_alert.ogg"));
    EXPECT_FALSE(platform::play_chime(audio + "no_such_sound.ogg"));
    // A second chime after the first finds the output free again.
    EXPECT_TRUE(platform::play_chime(audio + "notification_alert.ogg"));
}

}  // namespace
