/*
 * Stores only an offset from the system clock, in an atomic, so reading and setting need no lock.
 */
#include "server_clock.h"

#include <chrono>

namespace {

int64_t system_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t ServerClock::now() const { return system_now() + offset_.load(); }

void ServerClock::set(int64_t now_unix) { offset_ = now_unix - system_now(); }
