#pragma once

#include <functional>
#include <string>

namespace platform {

class Notifier;

// The reminder agent of one data folder: holds the folder's agent lock,
// sleeps until the next pending notification is due (waking early when the
// pending set changes or the clock is set), shows each due one once through
// `notifier` and takes it out of the set. One found more than an hour late
// (the computer was asleep or off) is dropped and logged instead. Returns,
// with 0, when nothing is pending or another agent holds the lock.
//
// A set it cannot read (a damaged file, until the app replaces it) is tried
// again later, each wait twice the one before up to an hour, or as soon as
// someone else writes to it.
//
// ready_fd, when not -1, gets one byte once the lock is held and is closed.
// on_read, when given, is called each time the agent reads the set (tests
// count them).
int run_reminder_agent(const std::string& data_dir, Notifier& notifier, int ready_fd = -1,
                       std::function<void()> on_read = {});

}  // namespace platform
