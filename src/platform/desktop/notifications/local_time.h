#pragma once

#include <ctime>

#include "platform/clock.h"

namespace platform {

// The moment a local wall-clock time stands for, in the system's time zone
// as it is now. A time skipped by a change to summer time is the moment the
// clock jumps over it (02:30 becomes 03:30); a time that happens twice is
// whichever of the two the C library picks.
std::time_t local_to_instant(const DateTime& local);
DateTime instant_to_local(std::time_t t);

}  // namespace platform
