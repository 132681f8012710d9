/*
 * Plays a text script against an Engine. load() turns the lines into Commands through a LineReader
 * and a table of syntaxes, and stops at the first bad one. advance(), called per frame, runs them
 * in order: run() answers Next to go on within the same frame, NextFrame to let the engine have a
 * frame first, or Again to be called with the same command next time. Commands that last several
 * frames keep their progress in started_, elapsed_ and drag_from_. A failed command leaves its
 * message in error_ and ends the run.
 */
#include "platform/sdl/app/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "platform/sdl/app/node_dump.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/node.h"
#include "platform/engine/pointer.h"
#include "platform/engine/text.h"
#include "platform/preference_store.h"
#include "platform/real_from_chars.h"
#include "platform/services.h"

namespace platform {
namespace {

// The keys a script can press, by the names the usage lists.
constexpr const char* kKeyNames = "back, tab, shift-tab, return, space, play-pause, stop, left, right";
// Used twice: parse_line() refuses a name that gives nothing here, and run() then dereferences the
// result unchecked.
std::optional<Key> key_named(const std::string& name) {
    static const std::pair<const char*, Key> names[] = {
        {"back", Key::Back},          {"tab", Key::FocusNext},           {"shift-tab", Key::FocusPrevious},
        {"return", Key::Activate},    {"space", Key::Space},             {"play-pause", Key::MediaPlayPause},
        {"stop", Key::MediaStop},     {"left", Key::Left},               {"right", Key::Right},
    };
    for (const auto& [n, k] : names)
        if (name == n) return k;
    return std::nullopt;
}

// Frame times are floats; summing them must still reach a round number.
constexpr double kTimeSlack = 1e-6;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one line's words and values.
class Cursor {
public:
    // Keeps a view, not a copy, so the line must outlive the cursor.
    explicit Cursor(std::string_view s) : s_(s) {}

    bool at_end() {
        skip();
        return i_ >= s_.size();
    }
    // Empty at the end of the line, which callers take as a missing argument. A quote inside a
    // word has no meaning: a"b c" is read as two words.
    std::string word() {
        skip();
        std::size_t start = i_;
        while (i_ < s_.size() && !is_space(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }
    bool quoted_next() {
        skip();
        return i_ < s_.size() && s_[i_] == '"';
    }
    // A "quoted" string with \" \\ and \n escapes.
    bool quoted(std::string& out, std::string& error) {
        // Call it when quoted_next() is true, since the first character is skipped unseen. On
        // success the cursor stands just after the closing quote.
        skip();
        ++i_;  // opening quote
        out.clear();
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so the string counts as not
            // closed.
            if (i_ >= s_.size()) break;
            char e = s_[i_++];
            if (e == 'n')
                out += '\n';
            else if (e == '"' || e == '\\')
                out += e;
            else {
                error = std::string("unknown escape \\") + e + " in a quoted string";
                return false;
            }
        }
        error = "the quoted string is not closed";
        return false;
    }
    // Blanks inside the text are kept, those around it dropped.
    std::string rest() {
        skip();
        std::string_view r = s_.substr(i_);
        while (!r.empty() && is_space(r.back())) r.remove_suffix(1);
        i_ = s_.size();
        return std::string(r);
    }

private:
    void skip() {
        while (i_ < s_.size() && is_space(s_[i_])) ++i_;
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

// True when the whole string is one number: "12px" stops at the p and is refused, and "1e3" is a
// double but not an integer. A leading '+' is refused as well.
template <class T>
bool number(const std::string& s, T& out) {
    if (s.empty()) return false;
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = real_from_chars(s.data(), s.data() + s.size(), out);
    else
        r = std::from_chars(s.data(), s.data() + s.size(), out);
    auto [end, ec] = r;
    return ec == std::errc() && end == s.data() + s.size();
}

bool seconds_value(const std::string& s, double& out) {
    // "inf" and "nan" parse as numbers, so finiteness needs its own test.
    return number(s, out) && std::isfinite(out) && out >= 0;
}

}  // namespace

ScriptRunner::ScriptRunner(std::ostream& out, Screenshot screenshot) : screenshot_(std::move(screenshot)), out_(out) {}

bool ScriptRunner::load_file(const std::string& path) {
    // Binary mode hands over the bytes as they are; the '\r' of a Windows line end is then dropped
    // as a blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "cannot read the script " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return load(s.str());
}

bool ScriptRunner::load(const std::string& text) {
    commands_.clear();
    next_ = 0;
    finished_ = failed_ = started_ = false;
    error_.clear();
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!parse_line(line, n)) {
            // Commands from the lines before the bad one stay in the list; being finished keeps
            // advance() from running them. failed_ stays false, as it is for commands that fail
            // while running.
            finished_ = true;
            return false;
        }
    }
    return true;
}

// Reads one line's arguments into the Command c. The readers return false with the reason in
// error, so a syntax is a chain of them joined by &&, which stops at the first argument that does
// not fit.
struct ScriptRunner::LineReader {
    explicit LineReader(std::string_view line) : cur(line) {}

    Cursor cur;
    std::string name;
    const char* args = "";  // the command's arguments as the usage names them
    Command c;
    std::string error;

    // Returns false so that a check can end in "|| bad(...)".
    bool bad(const std::string& why) {
        error = why;
        return false;
    }
    bool word(std::string& into) {
        // A quoted word may hold spaces: some nodes are named after their titles.
        if (cur.quoted_next()) {
            std::string why;
            if (!cur.quoted(into, why)) return bad(why);
        } else {
            into = cur.word();
        }
        // Refuses a quoted "" too: a path, key or file name cannot be empty.
        if (into.empty()) return bad(name + " needs " + args);
        return true;
    }
    bool seconds(double& into) {
        std::string w = cur.word();
        if (w.empty()) return bad(name + " needs SECONDS");
        if (!seconds_value(w, into)) return bad("expected seconds (0 or more), found '" + w + "'");
        return true;
    }
    // The quotes decide the kind: 5 sets c.number, while "5" sets c.text and leaves c.number
    // empty, which is how run() and expect_pref() tell them apart.
    bool value() {
        if (cur.quoted_next()) {
            std::string why;
            if (!cur.quoted(c.text, why)) return bad(why);
            return true;
        }
        std::string w = cur.word();
        if (w.empty()) return bad(name + " needs KEY VALUE");
        std::int32_t v = 0;
        if (!number(w, v)) return bad("expected an integer or a \"quoted\" string, found '" + w + "'");
        c.number = v;
        return true;
    }
    // The next word as a finite number that `ok` accepts, else `what`.
    bool real(float& into, bool (*ok)(float), const std::string& what) {
        std::string w = cur.word();
        // The finiteness test comes before ok, so ok does not have to deal with nan or infinity.
        if (!number(w, into) || !std::isfinite(into) || !ok(into))
            return bad("expected " + what + ", found '" + w + "'");
        return true;
    }
};

bool ScriptRunner::parse_line(const std::string& text, int n) {
    using R = LineReader;
    struct Syntax {
        const char* name;
        Kind kind;
        const char* args;
        bool (*read)(R&);  // the arguments, after the name
    };
    // Static, so the table's lambdas can name it without capturing it; a capture would stop them
    // converting to plain function pointers.
    static constexpr auto any = [](float) { return true; };
    static const Syntax table[] = {
        {"wait", Kind::Wait, "SECONDS", [](R& r) { return r.seconds(r.c.seconds); }},
        {"wait-for", Kind::WaitFor, "PATH SECONDS", [](R& r) { return r.word(r.c.path) && r.seconds(r.c.seconds); }},
        {"tap", Kind::Tap, "PATH", [](R& r) { return r.word(r.c.path); }},
        {"drag", Kind::Drag, "PATH DX DY SECONDS",
         [](R& r) {
             return r.word(r.c.path) && r.real(r.c.delta.x, any, "a distance in pixels") &&
                    r.real(r.c.delta.y, any, "a distance in pixels") && r.seconds(r.c.seconds);
         }},
        {"wheel", Kind::Wheel, "PATH NOTCHES",
         [](R& r) {
             return r.word(r.c.path) &&
                    r.real(r.c.delta.y, [](float v) { return v != 0; }, "a number of notches other than 0");
         }},
        {"circle", Kind::Circle, "PATH RADIUS TURNS SECONDS",
         [](R& r) {
             return r.word(r.c.path) &&
                    r.real(r.c.radius, [](float v) { return v > 0; }, "a radius in pixels (more than 0)") &&
                    r.real(r.c.turns, any, "a number of turns") && r.seconds(r.c.seconds);
         }},
        {"expect-screen", Kind::ExpectScreen, "NAME", [](R& r) { return r.word(r.c.path); }},
        {"expect-text", Kind::ExpectText, "PATH TEXT",
         [](R& r) {
             // Unquoted text is the rest of the line, so "expect-text a/b Hello there" expects
             // "Hello there". Quotes are needed for an empty text, a line break or blanks at
             // either end.
             if (!r.word(r.c.path)) return false;
             if (r.cur.quoted_next()) {
                 std::string why;
                 return r.cur.quoted(r.c.text, why) || r.bad(why);
             }
             r.c.text = r.cur.rest();
             return !r.c.text.empty() || r.bad("expect-text needs TEXT (\"\" for an empty one)");
         }},
        {"expect-pref", Kind::ExpectPref, "KEY VALUE", [](R& r) { return r.word(r.c.path) && r.value(); }},
        {"set-pref", Kind::SetPref, "KEY VALUE", [](R& r) { return r.word(r.c.path) && r.value(); }},
        {"screenshot", Kind::Screenshot, "FILE.png", [](R& r) { return r.word(r.c.path); }},
        {"dump", Kind::Dump, "", [](R&) { return true; }},
        {"key", Kind::Key, "NAME",
         [](R& r) {
             if (!r.word(r.c.path)) return false;
             return key_named(r.c.path) || r.bad("unknown key '" + r.c.path + "'; keys: " + kKeyNames);
         }},
        {"pause", Kind::Pause, "", [](R&) { return true; }},
        {"resume", Kind::Resume, "", [](R&) { return true; }},
        {"seed", Kind::Seed, "N",
         [](R& r) {
             std::string w = r.cur.word();
             std::int32_t v = 0;
             if (w.empty()) return r.bad("seed needs N");
             // The accepted range is 0 to 2147483647, so the later cast to unsigned keeps the
             // value.
             if (!number(w, v) || v < 0) return r.bad("expected a seed of 0 or more, found '" + w + "'");
             r.c.number = v;
             return true;
         }},
        {"quit", Kind::Quit, "", [](R&) { return true; }},
    };

    R r(text);
    // A blank line is valid and adds no command.
    if (r.cur.at_end()) return true;
    r.name = r.cur.word();
    // A comment has to begin the line: "tap a # note" is refused for the words left over, and
    // after an unquoted expect-text the note becomes part of the text.
    if (r.name.starts_with("#")) return true;
    // Kept for fail(), which names the line long after parsing.
    r.c.line = n;
    const auto* syntax = std::find_if(std::begin(table), std::end(table),
                                      [&](const Syntax& s) { return r.name == s.name; });
    bool ok = false;
    if (syntax == std::end(table)) {
        r.bad("unknown command '" + r.name + "'");
    } else {
        r.c.kind = syntax->kind;
        // Set before reading, because word() quotes it when an argument is missing.
        r.args = syntax->args;
        // Leftover words are an error, so a path with a space that was not quoted is noticed here
        // and not at run time.
        ok = syntax->read(r) && (r.cur.at_end() || r.bad("unexpected '" + r.cur.rest() + "' after " + r.name));
    }
    if (!ok) {
        error_ = "script line " + std::to_string(n) + ": " + r.error;
        return false;
    }
    commands_.push_back(std::move(r.c));
    return true;
}

// Call once per frame with that frame's duration. Several commands may run in one call, and a
// command that follows a finished wait counts this frame's dt, so no time is lost between two
// waits.
void ScriptRunner::advance(Engine& engine, float dt) {
    if (finished_) return;
    // A script's run draws the same random numbers every time, unless it
    // asks for others with `seed`.
    if (!seeded_) {
        engine.seed_random(kSeed);
        seeded_ = true;
    }
    // The engine's very first frame has no frame time, whatever it is given.
    if (engine.frame_count() == 0) dt = 0;
    while (next_ < commands_.size() && !finished_) {
        Step s = run(commands_[next_], engine, dt);
        // Leaves next_, started_ and elapsed_ alone, so the command carries on where it was.
        if (s == Step::Again) return;
        ++next_;
        // The next command starts with no press made and no time counted.
        started_ = false;
        elapsed_ = 0;
        if (s == Step::NextFrame) return;
    }
    // Not reached after NextFrame: a script ending in a tap finishes on the following call, once
    // the engine has had a frame to react.
    if (next_ >= commands_.size()) finished_ = true;
}

// Next is returned just to fit "return fail(...)"; finished_ is what stops advance() from going on
// to the following command.
ScriptRunner::Step ScriptRunner::fail(const Command& c, const std::string& message) {
    error_ = "script line " + std::to_string(c.line) + ": " + message;
    failed_ = true;
    finished_ = true;
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::run(const Command& c, Engine& engine, float dt) {
    switch (c.kind) {
    case Kind::Wait:
        // Tested before dt is added: "wait 0.2" at 0.1 s a frame answers Again twice and passes on
        // the third call, and "wait 0" passes at once.
        if (elapsed_ >= c.seconds - kTimeSlack) return Step::Next;
        elapsed_ += dt;
        return Step::Again;

    case Kind::WaitFor: {
        Node* n = engine.find(c.path);
        // The node has to exist, be active and not be faded out by its groups; the message below
        // reports the first of these that does not hold.
        if (n && n->active_in_hierarchy() && group_alpha(*n) > 0) return Step::Next;
        // The node is looked at before the clock, so one that shows up on the last frame still
        // passes. With 0 seconds there is a single look.
        if (elapsed_ >= c.seconds - kTimeSlack) {
            const char* found = !n ? "no such node" : !n->active_in_hierarchy() ? "it inactive" : "it fully transparent";
            std::ostringstream msg;
            msg << "expected " << c.path << " to show within " << c.seconds << " s, found " << found;
            return fail(c, msg.str());
        }
        elapsed_ += dt;
        return Step::Again;
    }

    case Kind::Tap:
        return tap(c, engine);

    case Kind::Drag:
        return drag(c, engine, dt);

    case Kind::Wheel: {
        Vec2 pixel;
        // An empty answer means reachable, and pixel then holds the node's centre.
        if (std::string why = unreachable(engine, c.path, pixel); !why.empty()) return fail(c, why);
        engine.pointer_scroll(pixel, c.delta.y);
        return Step::NextFrame;
    }
    case Kind::Circle:
        return circle(c, engine, dt);

    case Kind::ExpectScreen:
        if (engine.current_screen() != c.path)
            return fail(c, "expected screen " + c.path + ", found " +
                               (engine.current_screen().empty() ? std::string("none") : engine.current_screen()));
        return Step::Next;

    case Kind::ExpectText: {
        Node* n = engine.find(c.path);
        if (!n) return fail(c, "expected a node at " + c.path + ", found none");
        const Text* t = n->get<Text>();
        if (!t) return fail(c, "expected a text at " + c.path + ", found a node without one");
        if (t->content != c.text)
            return fail(c, "expected text " + quote(c.text) + " at " + c.path + ", found " + quote(t->content));
        return Step::Next;
    }

    case Kind::ExpectPref:
        return expect_pref(c);

    case Kind::SetPref: {
        PreferenceStore* prefs = services().preferences;
        if (!prefs) return fail(c, "expected a preference store, found none");
        if (c.number)
            prefs->set_int(c.path, *c.number);
        else
            prefs->set_string(c.path, c.text);
        // Saved at once, so the value does not depend on the app saving later in the run.
        prefs->save();
        return Step::Next;
    }

    case Kind::Screenshot: {
        // A picture shows a drawn frame; before the first there is none.
        if (engine.frame_count() == 0) return Step::Again;
        if (!screenshot_) return fail(c, "expected to save " + c.path + ", found nothing drawing the screen");
        // The callback answers with an empty string on success, otherwise with the reason.
        std::string why = screenshot_(c.path);
        if (!why.empty()) return fail(c, "expected to save " + c.path + ", found: " + why);
        return Step::Next;
    }

    case Kind::Seed:
        engine.seed_random(std::uint32_t(*c.number));
        return Step::Next;

    case Kind::Dump:
        dump_nodes(engine, out_);
        return Step::Next;

    case Kind::Key:
        // The name was checked when the line was parsed, so there is a key to dereference.
        engine.key(*key_named(c.path));
        return Step::NextFrame;

    case Kind::Pause:
    case Kind::Resume:
        // What minimising and restoring the window send.
        engine.application_pause(c.kind == Kind::Pause);
        return Step::NextFrame;

    case Kind::Quit:
        // The commands after it are not run, and the script does not count as failed.
        finished_ = true;
        return Step::Next;
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::expect_pref(const Command& c) {
    PreferenceStore* prefs = services().preferences;
    if (!prefs) return fail(c, "expected a preference store, found none");
    // Both sides are written in script syntax, so an integer 5 and a string "5" differ in the
    // comparison and in the message.
    std::string want = c.number ? std::to_string(*c.number) : quote(c.text);
    std::string found;
    if (!prefs->has_key(c.path)) {
        found = "no value";
    } else {
        // Two different defaults tell an integer apart from a string.
        std::int32_t a = prefs->get_int(c.path, 0), b = prefs->get_int(c.path, 1);
        if (a == b)
            found = std::to_string(a);
        else
            found = quote(prefs->get_string(c.path, ""));
        if (found == want && (a == b) == bool(c.number)) return Step::Next;
    }
    return fail(c, "expected preference " + c.path + " = " + want + ", found " + found);
}

// Tells why a press at the node's centre would not reach it, or returns an empty string. The
// checks go from the plainest cause to the least obvious, so the message names the first obstacle.
// Wheel, tap, drag and circle go through it before they send input.
std::string ScriptRunner::unreachable(Engine& engine, const std::string& path, Vec2& pixel) {
    Node* n = engine.find(path);
    if (!n) return "expected a node at " + path + ", found none";
    if (!n->active_in_hierarchy()) return "expected " + path + " to be active, found it inactive";
    bool refuses = !groups_allow_interaction(*n);
    // One handler on the node that is disabled or not interactable is enough to refuse. A node
    // without handlers passes, leaving the decision to the hit test.
    for (const auto& comp : n->components())
        if (auto* h = dynamic_cast<PointerHandler*>(comp.get()); h && (!h->interactable() || !comp->enabled()))
            refuses = true;
    if (refuses) return "expected " + path + " to be interactable, found it not interactable";

    Vec2 size = n->size();
    // Measured from the pivot: with width 100, a pivot of 0 puts the centre at 50 and a pivot of
    // 0.5 at 0.
    Vec2 centre{(0.5f - n->rect.pivot.x) * size.x, (0.5f - n->rect.pivot.y) * size.y};
    pixel = engine.canvas_to_pixel(n->local_to_canvas().apply(centre));
    Node* hit = engine.hit_test(pixel);
    if (!hit) return "expected " + path + " to take presses at its centre, found nothing that takes them there";
    // A hit on the node or on something inside it counts, as when a button's label is what lies
    // under the finger. A hit on its parent does not.
    for (Node* h = hit; h; h = h->parent())
        if (h == n) return {};
    return "expected " + path + " to take presses at its centre, found it covered by " + hit->path();
}

ScriptRunner::Step ScriptRunner::tap(const Command& c, Engine& engine) {
    Vec2 pixel;
    if (std::string why = unreachable(engine, c.path, pixel); !why.empty()) return fail(c, why);
    // Down and up land on the same pixel in the same call, so there is no movement or frame
    // between them.
    engine.pointer_down(pixel);
    engine.pointer_up(pixel);
    return Step::NextFrame;
}

ScriptRunner::Step ScriptRunner::drag(const Command& c, Engine& engine, float dt) {
    // The first call presses and counts no time; the later ones move. Reachability is checked for
    // the press alone, so the node may move away under the finger afterwards.
    if (!started_) {
        if (std::string why = unreachable(engine, c.path, drag_from_); !why.empty()) return fail(c, why);
        engine.pointer_down(drag_from_);
        started_ = true;
        return Step::Again;
    }
    elapsed_ += dt;
    // Zero seconds takes the first branch, which avoids dividing by zero and makes the whole move
    // in one step.
    float f = elapsed_ >= c.seconds - kTimeSlack ? 1.0f : float(elapsed_ / c.seconds);
    // Worked out from the start, not added up, so rounding does not build up. DX 100 over 0.5 s at
    // 0.1 s a frame goes through 20, 40, 60 and 80 to 100.
    Vec2 at{drag_from_.x + c.delta.x * f, drag_from_.y + c.delta.y * f};
    engine.pointer_move(at);
    if (f < 1.0f) return Step::Again;
    engine.pointer_up(at);
    return Step::NextFrame;
}

ScriptRunner::Step ScriptRunner::circle(const Command& c, Engine& engine, float dt) {
    // drag_from_ holds the centre the finger goes round.
    auto on_circle = [&](float f) {
        // A quarter turn gives pi/2, the point straight above the centre; negative turns go round
        // the other way.
        const double a = 2.0 * 3.14159265358979 * c.turns * f;
        // Pixels grow downwards: a positive angle goes up first.
        return Vec2{drag_from_.x + c.radius * float(std::cos(a)), drag_from_.y - c.radius * float(std::sin(a))};
    };
    if (!started_) {
        if (std::string why = unreachable(engine, c.path, drag_from_); !why.empty()) return fail(c, why);
        // The finger goes down on the circle, to the right of the centre, which unreachable() has
        // not tested; hence the second hit test below.
        Vec2 start = on_circle(0);
        Node* n = engine.find(c.path);
        Node* hit = engine.hit_test(start);
        Node* h = hit;
        while (h && h != n) h = h->parent();
        // Null when nothing was hit, or when the walk up from the hit passed the root without
        // meeting the node.
        if (!h) {
            std::ostringstream msg;
            msg << "expected " << c.path << " to take presses " << c.radius << " px right of its centre, found "
                << (hit ? "it covered by " + hit->path() : std::string("nothing that takes them there"));
            return fail(c, msg.str());
        }
        engine.pointer_down(start);
        started_ = true;
        return Step::Again;
    }
    elapsed_ += dt;
    float f = elapsed_ >= c.seconds - kTimeSlack ? 1.0f : float(elapsed_ / c.seconds);
    // Whole turns end where they began, so the release falls on the starting point, give or take
    // rounding.
    Vec2 at = on_circle(f);
    engine.pointer_move(at);
    if (f < 1.0f) return Step::Again;
    engine.pointer_up(at);
    return Step::NextFrame;
}

}  // namespace platform
