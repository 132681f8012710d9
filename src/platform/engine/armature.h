#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/engine/armature_data.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class Node;

// One playing of an animation on an armature. Its name is the animation's.
struct AnimationState {
    std::string name;
    int layer = 0;
    std::string group;
    int play_times = 0;  // 0 loops for ever
    float time = 0;      // seconds played, held at the end once complete
    float weight = 0;    // how much it shows, 0 to 1, moved by fades
    bool complete = false;
    bool fading_out = false;
    // Weight per second while a fade runs; 0 when none does.
    float fade_rate = 0;
    const ArmatureAnimation* animation = nullptr;
};

// What a listener of the armature is told: the event's type and the state
// it is about.
struct AnimationEvent {
    std::string type;
    std::string state_name;
    int layer = 0;
    std::string group;
};

// Which states a fade-in fades out.
enum class FadeOutMode { None, SameLayerAndGroup };

// A figure made of pictures that move as one: the parts become child nodes
// of this node, each filling it, turned and scaled about its joint. The data
// is the authored set named by `resource`, read when the node wakes up.
// Layers stack: a higher layer's states cover the lower ones by their
// weight, and whatever no state covers keeps the rest pose. The parts take
// presses, so a button on this node answers a tap anywhere on the figure.
class Armature : public Component {
public:
    // Fired once when a state with a finite play count has played them all.
    static constexpr const char* kComplete = "complete";

    using Listener = std::function<void(const std::string& type, const AnimationEvent& event)>;

    // Name of the authored data set; set by the layout.
    std::string resource;

    // Starts the animation `name` from its beginning, fading it in over
    // `fade_in_time` seconds (-1: the animation's own; 0: at once) and fading
    // out, over the same time, the states that `mode` picks. play_times -1
    // takes the animation's own count, 0 loops for ever. Returns the new
    // state (valid until it ends), or nullptr (logged) when there is no such
    // animation.
    const AnimationState* fade_in(const std::string& name, float fade_in_time = -1, int play_times = -1, int layer = 0,
                            const std::string& group = "", FadeOutMode mode = FadeOutMode::SameLayerAndGroup);
    void add_event_listener(const std::string& type, Listener listener);

    // The state playing `name`, the newest when several do; nullptr when none.
    const AnimationState* state(const std::string& name) const;
    const std::list<AnimationState>& states() const { return states_; }
    const ArmatureData& data() const { return data_; }
    // The node of a part, nullptr when the armature has no such part.
    Node* part(const std::string& name) const;

    void awake() override;
    void update() override;
    bool animating() const override;
    // As often as its parts move by a pixel, or their alpha by a 64th,
    // over the time to the next frame: a slow float needs a few frames a
    // second, not sixty.
    float frame_rate() const override;

private:
    // Where each part goes, in its node's terms.
    struct Placement {
        Vec2 at{};
        float rotation = 0;
        Vec2 scale{1, 1};
        float alpha = 1;
    };
    void load();
    void build_parts();
    void advance(float dt, std::vector<AnimationEvent>& events);
    void apply_pose();
    // The parts' placements `ahead` seconds from now, fades left as they are.
    std::vector<Placement> placements(float ahead) const;
    PartPose blended_pose(int part, const std::vector<int>& layers, float ahead) const;

    ArmatureData data_;
    bool loaded_ = false;
    std::vector<Node*> part_nodes_;
    std::list<AnimationState> states_;  // oldest first
    std::vector<std::pair<std::string, Listener>> listeners_;
};

}  // namespace platform
