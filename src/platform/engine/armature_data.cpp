/*
 * Turns the JSON text of a jointed figure into an ArmatureData and evaluates its key-framed
 * tracks. parse_armature reads the canvas first, then the parts, then puts parents before
 * children, and reads the animations last, because the later steps look up what the earlier ones
 * stored. The readers report through a `why` string: a part or animation that ends with a
 * non-empty `why` is dropped and noted in `problems`, while the rest is kept. Only text that is
 * not a JSON object fails the whole parse. ArmatureTrack::sample relies on read_keys having sorted
 * the keys.
 */
#include "platform/engine/armature_data.h"

#include <algorithm>

#include "platform/json.h"

namespace platform {
namespace {

// A number, or nothing when the value is not one.
std::optional<float> number(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    return v.get<float>();
}

// [x, y]; a single number gives both when `uniform` allows it (scales).
std::optional<Vec2> pair(const Json& v, bool uniform) {
    // With `uniform`, 2 becomes {2, 2}, while [2, 3] falls through to the list branch.
    if (uniform)
        if (auto n = number(v)) return Vec2{*n, *n};
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    auto x = number(v[0]), y = number(v[1]);
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

struct ChannelName {
    const char* key;
    Channel channel;
    bool two_values;
};
// read_animation tries every row on each track entry, so one entry can yield up to four tracks for
// its part.
constexpr ChannelName kChannels[] = {
    {"offset", Channel::Offset, true},
    {"rotation", Channel::Rotation, false},
    {"scale", Channel::Scale, true},
    {"alpha", Channel::Alpha, false},
};

// A one-value channel is stored in x with y at 0, so rotation 30 gives {30, 0}.
std::optional<Vec2> channel_value(const Json& v, const ChannelName& c) {
    if (c.two_values) return pair(v, c.channel == Channel::Scale);
    if (auto n = number(v)) return Vec2{*n, 0};
    return std::nullopt;
}

bool read_rest(const Json& j, PartPose& rest, std::string& why) {
    if (j.contains("offset")) {
        auto v = pair(j["offset"], false);
        // The comma sets `why` first and then returns false; the other readers use the same form.
        if (!v) return why = "offset is not [x, y]", false;
        rest.offset = *v;
    }
    if (j.contains("rotation")) {
        auto v = number(j["rotation"]);
        if (!v) return why = "rotation is not a number", false;
        rest.rotation = *v;
    }
    if (j.contains("scale")) {
        auto v = pair(j["scale"], true);
        if (!v) return why = "scale is not a number or [x, y]", false;
        rest.scale = *v;
    }
    if (j.contains("alpha")) {
        auto v = number(j["alpha"]);
        if (!v) return why = "alpha is not a number", false;
        rest.alpha = std::clamp(*v, 0.0f, 1.0f);
    }
    return true;
}

// Parts by name first, then their parents, so a part may name a parent that
// is drawn after it.
void read_parts(const Json& list, ArmatureData& data, std::vector<std::string>& problems) {
    if (!list.is_array()) {
        problems.push_back("\"parts\" is not a list");
        return;
    }
    // Runs parallel to data.parts: a name, empty for no parent, is added only when a part is kept,
    // so index i means the same part in both.
    std::vector<std::string> parent_names;
    for (const Json& j : list) {
        std::string why;
        ArmaturePart p;
        if (!j.is_object() || !j.value("name", Json()).is_string()) {
            problems.push_back("a part without a name was left out");
            continue;
        }
        p.name = j["name"].get<std::string>();
        auto joint = pair(j.value("joint", Json()), false);
        // Only parts kept so far are searched, so the first valid part of a name wins and a
        // dropped one does not use the name up.
        if (data.part_index(p.name) >= 0)
            why = "its name is used twice";
        else if (!j.value("image", Json()).is_string())
            why = "it has no image";
        else if (j.contains("joint") && !joint)
            why = "joint is not [x, y]";
        else
            read_rest(j, p.rest, why);
        if (!why.empty()) {
            problems.push_back("part \"" + p.name + "\" left out: " + why);
            continue;
        }
        p.image = j["image"].get<std::string>();
        // Without a joint the part turns about the middle of the canvas, {300, 400} for 600 x 800,
        // which is why the canvas must be read before the parts.
        p.joint = joint.value_or(Vec2{data.canvas.x / 2, data.canvas.y / 2});
        data.parts.push_back(std::move(p));
        const Json& parent = j.value("parent", Json());
        parent_names.push_back(parent.is_string() ? parent.get<std::string>() : std::string());
    }
    for (std::size_t i = 0; i < data.parts.size(); ++i) {
        if (parent_names[i].empty()) continue;
        int p = data.part_index(parent_names[i]);
        // An unknown parent, or the part itself, is reported, but the part stays in the figure
        // with its parent still -1.
        if (p < 0 || p == int(i))
            problems.push_back("part \"" + data.parts[i].name + "\" has no parent \"" + parent_names[i] + "\"");
        else
            data.parts[i].parent = p;
    }
}

// Parents before children; a part caught in a loop of parents loses its parent.
void order_parts(ArmatureData& data, std::vector<std::string>& problems) {
    enum Mark { None, Visiting, Done };
    std::vector<Mark> mark(data.parts.size(), None);
    auto visit = [&](auto& self, int i) -> void {
        if (mark[i] == Done) return;
        mark[i] = Visiting;
        int p = data.parts[i].parent;
        // Visiting marks the chain being followed, so meeting it again means a loop. With A's
        // parent B and B's parent A, visiting A goes on to B, which finds A still Visiting: B
        // loses its parent and is pushed first, then A, which keeps B.
        if (p >= 0 && mark[p] == Visiting) {
            problems.push_back("part \"" + data.parts[i].name + "\" is its own ancestor; it moves on its own");
            data.parts[i].parent = -1;
        } else if (p >= 0) {
            self(self, p);
        }
        mark[i] = Done;
        // Pushed after the parent's visit has returned, which is what puts each parent ahead of
        // its children.
        data.resolve_order.push_back(i);
    };
    for (int i = 0; i < int(data.parts.size()); ++i) visit(visit, i);
}

bool read_keys(const Json& list, const ChannelName& c, ArmatureTrack& track, std::string& why) {
    if (!list.is_array() || list.empty()) return why = std::string(c.key) + " has no key frames", false;
    for (const Json& k : list) {
        if (!k.is_object()) return why = std::string(c.key) + " has a key frame that is not an object", false;
        auto t = number(k.value("t", Json()));
        auto v = k.contains("v") ? channel_value(k["v"], c) : std::nullopt;
        if (!t || !v || *t < 0) return why = std::string(c.key) + " has a key frame without a time and value", false;
        track.keys.push_back({*t, *v});
    }
    // Stable, so keys with equal times keep their authored order, and between other keys sample()
    // jumps at that time to the last of them.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const ArmatureKey& a, const ArmatureKey& b) { return a.time < b.time; });
    return true;
}

bool read_animation(const Json& j, const ArmatureData& data, ArmatureAnimation& a, std::string& why) {
    auto duration = number(j.value("duration", Json()));
    if (!duration || *duration <= 0) return why = "it has no positive duration", false;
    a.duration = *duration;
    if (j.contains("fade_in")) {
        auto f = number(j["fade_in"]);
        if (!f || *f < 0) return why = "fade_in is not a time", false;
        a.fade_in_time = *f;
    }
    if (j.contains("play_times")) {
        const Json& p = j["play_times"];
        if (!p.is_number_integer() || p.get<long long>() < 0) return why = "play_times is not a count", false;
        // Capped so that a huge count still fits an int.
        a.play_times = int(std::min<long long>(p.get<long long>(), 1 << 30));
    }
    const Json& tracks = j.value("tracks", Json::array());
    if (!tracks.is_array()) return why = "tracks is not a list", false;
    for (const Json& t : tracks) {
        // Anything without a known part name becomes -1, and one such track rejects the whole
        // animation.
        int part = t.is_object() && t.value("part", Json()).is_string() ? data.part_index(t["part"].get<std::string>()) : -1;
        if (part < 0) return why = "a track names no part of the armature", false;
        for (const ChannelName& c : kChannels) {
            if (!t.contains(c.key)) continue;
            ArmatureTrack track;
            track.part = part;
            track.channel = c.channel;
            if (!read_keys(t[c.key], c, track, why)) return why = data.parts[part].name + " " + why, false;
            a.tracks.push_back(std::move(track));
        }
    }
    return true;
}

}  // namespace

float ease_between_keys(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    // Flat at both ends: 0.25 gives 0.15625, 0.5 gives 0.5 and 0.75 gives 0.84375.
    return u * u * (3 - 2 * u);
}

Vec2 ArmatureTrack::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The returns above leave t strictly between the first and
    // last times, so `next` is neither begin() nor end() and `next - 1` exists. With value 0 at 0
    // s and 10 at 1 s, t = 0.25 eases to 0.15625 and gives 1.5625.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const ArmatureKey& k) { return time < k.time; });
    const ArmatureKey& b = *next;
    const ArmatureKey& a = *(next - 1);
    float span = b.time - a.time;
    float e = span > 0 ? ease_between_keys((t - a.time) / span) : 1.0f;
    return {a.value.x + (b.value.x - a.value.x) * e, a.value.y + (b.value.y - a.value.y) * e};
}

// The pointer leads into `animations`, so it holds only while that vector is neither changed nor
// destroyed.
const ArmatureAnimation* ArmatureData::find(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

int ArmatureData::part_index(const std::string& name) const {
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}

std::optional<ArmatureData> parse_armature(const std::string& text, std::vector<std::string>& problems) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems.push_back("not a JSON object");
        return std::nullopt;
    }
    ArmatureData data;
    if (j.contains("canvas")) {
        auto c = pair(j["canvas"], false);
        if (c && c->x > 0 && c->y > 0)
            data.canvas = *c;
        else
            problems.push_back("canvas is not a positive [width, height]; 600 x 800 used");
    }
    read_parts(j.value("parts", Json::array()), data, problems);
    order_parts(data, problems);

    const Json& animations = j.value("animations", Json::array());
    if (!animations.is_array()) problems.push_back("\"animations\" is not a list");
    for (const Json& a : animations.is_array() ? animations : Json::array()) {
        ArmatureAnimation anim;
        std::string why;
        if (!a.is_object() || !a.value("name", Json()).is_string()) {
            problems.push_back("an animation without a name was left out");
            continue;
        }
        anim.name = a["name"].get<std::string>();
        if (data.find(anim.name))
            why = "its name is used twice";
        else
            read_animation(a, data, anim, why);
        if (!why.empty()) {
            problems.push_back("animation \"" + anim.name + "\" left out: " + why);
            continue;
        }
        data.animations.push_back(std::move(anim));
    }

    const Json& def = j.value("default_animation", Json());
    if (def.is_string()) data.default_animation = def.get<std::string>();
    // The name stays set even when nothing matches it, so whoever looks it up must expect find()
    // to give nullptr.
    if (!data.default_animation.empty() && !data.find(data.default_animation))
        problems.push_back("no default animation \"" + data.default_animation + "\"; the figure rests");
    return data;
}

}  // namespace platform
