#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace platform {

class Engine;
class Node;

// Drives the app from a text script, one command per line, for tests and
// demos. The whole script is parsed first, so a typo fails before anything
// runs. advance() is called once per frame, before the engine's frame, with
// that frame's time; time in the script is frame time, so with a fixed frame
// time every run takes exactly the same frames.
class ScriptRunner {
public:
    // Saves a picture of the screen as the last frame left it (a screenshot
    // before the first frame waits for that frame); returns the reason when
    // it could not.
    using Screenshot = std::function<std::string(const std::string& path)>;

    explicit ScriptRunner(std::ostream& out, Screenshot screenshot = {});
    void set_screenshot(Screenshot screenshot) { screenshot_ = std::move(screenshot); }

    // False, with error() "script line N: ...", when a line cannot be read.
    bool load(const std::string& text);
    bool load_file(const std::string& path);

    void advance(Engine& engine, float dt);

    // Ended: ran out of commands, quit, or failed.
    bool finished() const { return finished_; }
    // 0 after the last command or quit, 1 after a failure.
    int exit_status() const { return failed_ ? 1 : 0; }
    const std::string& error() const { return error_; }

private:
    enum class Kind {
        Wait, WaitFor, Tap, Drag, Wheel, Circle, ExpectScreen, ExpectText, ExpectPref, SetPref, Screenshot, Dump,
        Pause, Resume, Key, Seed, Quit
    };
    struct Command {
        Kind kind = Kind::Quit;
        int line = 0;
        std::string path;  // node path, screen name, key or file
        std::string text;  // expected text or string value
        std::optional<std::int32_t> number;
        double seconds = 0;
        Vec2 delta;
        float radius = 0;  // circle: pixels from the centre
        float turns = 0;   // circle: counter-clockwise on screen when positive
    };
    // What a command did: finished, so the next one may run in this frame;
    // needs more frames; or finished but its input must be seen by a frame.
    enum class Step { Next, Again, NextFrame };

    // One line's words read into a command, with the first fault found.
    struct LineReader;
    bool parse_line(const std::string& line, int number);
    Step run(const Command& c, Engine& engine, float dt);
    Step tap(const Command& c, Engine& engine);
    Step drag(const Command& c, Engine& engine, float dt);
    Step circle(const Command& c, Engine& engine, float dt);
    Step expect_pref(const Command& c);
    // Why the node at a path cannot take a press; empty when it can.
    std::string unreachable(Engine& engine, const std::string& path, Vec2& pixel);
    Step fail(const Command& c, const std::string& message);

    Screenshot screenshot_;
    std::ostream& out_;
    std::vector<Command> commands_;
    std::size_t next_ = 0;
    bool started_ = false;  // the current command has begun
    double elapsed_ = 0;
    Vec2 drag_from_;
    bool finished_ = false;
    bool failed_ = false;
    bool seeded_ = false;
    static constexpr std::uint32_t kSeed = 1;
    std::string error_;
};

}  // namespace platform
