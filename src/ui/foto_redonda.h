#pragma once

#include "platform/engine/sprite.h"

// The picture cut to the circle that fits it, with a soft one-pixel edge,
// for profile pictures. A sprite without pixels comes back as it is.
platform::Sprite FotoRedonda(const platform::Sprite& foto);
