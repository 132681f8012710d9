#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/media_session.h"

namespace platform {

class Engine;

// The media session on the desktop: the MPRIS interfaces of a media player
// on the session bus, so media keys, the sound menu and lock screens show
// the player and drive it. The bus is served by a thread of its own, asleep
// in its GLib main loop until the bus or the app has something for it;
// requests reach the handler through the engine's posted tasks. Without a
// session bus it does nothing, and says so once in the log. Destroy it
// before the engine.
class MprisSession : public MediaSession {
public:
    struct Config {
        // A D-Bus address; empty for the session bus of the environment
        // (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; nothing is
        // started for a missing one).
        std::string bus_address;
        // Asked for by the controls (Raise); main thread.
        std::function<void()> raise;
    };

    MprisSession(Engine& engine, Config config);
    ~MprisSession() override;
    MprisSession(const MprisSession&) = delete;
    MprisSession& operator=(const MprisSession&) = delete;

    void publish(const State& state) override;
    void seeked(std::int64_t position_us) override;
    void set_handler(Handler handler) override;

    // The name held on the bus, once the connection was tried; empty when
    // there is no bus.
    std::string bus_name() const;

private:
    class Bus;
    std::shared_ptr<Handler> handler_;
    std::unique_ptr<Bus> bus_;
};

}  // namespace platform
