#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace platform {

// A part's placement. Offsets are in canvas units with y up, rotation in
// degrees counter-clockwise about the part's joint, scale about the joint.
struct PartPose {
    Vec2 offset{};
    float rotation = 0;
    Vec2 scale{1, 1};
    float alpha = 1;
};

// One piece of the figure: a picture drawn over the whole canvas, turning
// about `joint` (picture coordinates: from the top left, y down, as in the
// drawings). A part with a parent rides along with it: its joint goes where
// the parent's motion carries that point, so the pieces stay joined.
struct ArmaturePart {
    std::string name;
    std::string image;
    Vec2 joint{};
    int parent = -1;  // index into ArmatureData::parts, -1 for none
    PartPose rest;
};

enum class Channel { Offset, Rotation, Scale, Alpha };

struct ArmatureKey {
    float time = 0;
    Vec2 value{};  // rotation and alpha use x only
};

// Key frames of one channel of one part. Values are relative to the rest
// pose: offsets and rotations add to it, scales and alphas multiply it.
struct ArmatureTrack {
    int part = 0;
    Channel channel = Channel::Offset;
    std::vector<ArmatureKey> keys;  // by time

    // Eased between neighbouring keys; held before the first and after the last.
    Vec2 sample(float t) const;
};

struct ArmatureAnimation {
    std::string name;
    float duration = 1;
    float fade_in_time = 0;  // used when a fade-in asks for the default
    int play_times = 0;      // 0 loops for ever
    std::vector<ArmatureTrack> tracks;
};

// An armature as authored: the canvas its pictures share, its parts in
// drawing order (first drawn first) and its animations.
struct ArmatureData {
    Vec2 canvas{600, 800};
    std::string default_animation;
    std::vector<ArmaturePart> parts;
    std::vector<ArmatureAnimation> animations;
    // Part indices with every parent before its children.
    std::vector<int> resolve_order;

    const ArmatureAnimation* find(const std::string& name) const;
    int part_index(const std::string& name) const;
};

// Reads an armature from its JSON text. A text that is not an armature gives
// nothing; a faulty part or animation is left out and the rest kept. Each
// problem found is appended to `problems`.
std::optional<ArmatureData> parse_armature(const std::string& text, std::vector<std::string>& problems);

// The smooth curve between two keys: slow out of one, slow into the next.
float ease_between_keys(float u);

}  // namespace platform
