#pragma once

#include <functional>
#include <string>
#include <thread>

namespace platform {

// One app per data folder. The first start holds a lock in the folder and
// listens on a local socket named after it; a later start finds the lock
// taken, asks the first one to show itself and leaves, so two windows never
// download the same files into the same folder. Only a process of the same
// user is heard.
class SingleInstance {
public:
    explicit SingleInstance(const std::string& data_dir);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this is the only app on the folder.
    bool first() const { return lock_fd_ >= 0; }
    // From a later start: asks the first one to come forward; true only once
    // it answered that it heard, false when it could not be reached or did
    // not answer within a couple of seconds.
    bool hand_over() const;
    // From the first start: `on_request` runs on a thread of its own each
    // time a later start asks. A client that connects and says nothing is
    // dropped after a second and never holds up another.
    void listen(std::function<void()> on_request);
    // The abstract socket's name (without its leading NUL).
    const std::string& socket_name() const { return socket_name_; }
    // Stops listening, at once whatever a client is doing; the lock stays
    // until the object goes.
    void stop();

private:
    std::string socket_name_;  // abstract: no file to leave behind
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int wake_fd_ = -1;  // written by stop() to end the listener
    std::thread listener_;
};

}  // namespace platform
