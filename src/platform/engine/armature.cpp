#include "platform/engine/armature.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"

namespace platform {
namespace {

// Rotation and alpha travel in x with y at 0, so blended_pose() can mix all four channels with the
// same arithmetic.
Vec2 rest_value(const PartPose& r, Channel c) {
    switch (c) {
        case Channel::Offset: return r.offset;
        case Channel::Rotation: return {r.rotation, 0};
        case Channel::Scale: return r.scale;
        case Channel::Alpha: return {r.alpha, 0};
    }
    return {};
}

// Keys are relative to the rest pose: offsets and turns add, scales and
// alphas multiply.
Vec2 keyed_value(const PartPose& r, Channel c, Vec2 v) {
    switch (c) {
        case Channel::Offset: return {r.offset.x + v.x, r.offset.y + v.y};
        case Channel::Rotation: return {r.rotation + v.x, 0};
        case Channel::Scale: return {r.scale.x * v.x, r.scale.y * v.y};
        case Channel::Alpha: return {r.alpha * v.x, 0};
    }
    return {};
}

// Null means the animation does not key this channel of the part, which leaves it to lower layers
// or the rest pose.
const ArmatureTrack* track_of(const ArmatureAnimation& a, int part, Channel c) {
    for (const auto& t : a.tracks)
        if (t.part == part && t.channel == c) return &t;
    return nullptr;
}

// Where in the animation a state is, `ahead` seconds from now: it wraps
// while playing and holds the last frame once its plays are over.
float local_time(const AnimationState& s, float ahead) {
    float d = s.animation->duration;
    if (s.complete) return d;
    float t = s.time + ahead;
    if (s.play_times > 0 && t >= d * float(s.play_times)) return d;
    return std::fmod(t, d);
}

// The longest wait between frames that an armature asks for, and the
// shorter ones it tries, longest first.
constexpr float kFramePeriods[] = {1 / 4.0f, 1 / 6.0f, 1 / 8.0f, 1 / 10.0f, 1 / 12.0f, 1 / 15.0f,
                                   1 / 20.0f, 1 / 24.0f, 1 / 30.0f, 1 / 40.0f};
// What a frame may change unseen: a pixel of motion, a 64th of opacity.
constexpr float kPixelStep = 1.0f;
constexpr float kAlphaStep = 1.0f / 64;

// A drawing point (y down from the top left) in canvas units with y up.
Vec2 canvas_point(Vec2 drawing, Vec2 canvas) { return {drawing.x, canvas.y - drawing.y}; }

// Where a part placed at `pose` (plus the extra shift it inherits) carries
// the canvas point q.
Vec2 carried(const ArmaturePart& p, Vec2 canvas, const PartPose& pose, Vec2 extra, Vec2 q) {
    // Scales, then turns about the joint, then shifts. With the joint at (100, 50), scale 2, no
    // turn and an offset of (5, 0), the point (110, 50) lands on (125, 50).
    Vec2 j = canvas_point(p.joint, canvas);
    Vec2 d{(q.x - j.x) * pose.scale.x, (q.y - j.y) * pose.scale.y};
    Vec2 r = Affine::rotate_degrees(pose.rotation).apply(d);
    return {j.x + pose.offset.x + extra.x + r.x, j.y + pose.offset.y + extra.y + r.y};
}

}  // namespace

void Armature::awake() { load(); }

void Armature::load() {
    if (loaded_) return;
    // Set before the work, because fade_in() below calls load() again and would otherwise recurse.
    // It also means a failed load is not tried twice.
    loaded_ = true;
    std::string who = "Armature " + resource + ": ";
    std::optional<std::string> text;
    if (Resources* r = services().resources) text = r->load_text(resource);
    if (!text) {
        log(who + "no such data set");
        return;
    }
    std::vector<std::string> problems;
    auto data = parse_armature(*text, problems);
    for (const auto& p : problems) log(who + p);
    if (!data) return;
    data_ = std::move(*data);
    // The nodes must exist before the first fade_in(), which poses them. The last apply_pose()
    // puts the parts at rest when there is no default animation.
    build_parts();
    if (data_.find(data_.default_animation)) fade_in(data_.default_animation, 0);
    apply_pose();
}

void Armature::build_parts() {
    for (const auto& p : data_.parts) {
        Node* n = node().add_child(p.name);
        n->rect = Rect::stretch();
        // The joint as a fraction of the canvas, with y turned upward, so the part turns and
        // scales about it. A joint at (50, 20) on a 100 by 200 canvas gives (0.5, 0.9).
        n->rect.pivot = {p.joint.x / data_.canvas.x, 1 - p.joint.y / data_.canvas.y};
        n->add<Image>(Sprite::named(p.image));
        part_nodes_.push_back(n);
    }
}

Node* Armature::part(const std::string& name) const {
    int i = data_.part_index(name);
    return i < 0 || i >= int(part_nodes_.size()) ? nullptr : part_nodes_[i];
}

// Searches from the newest, so an animation restarted while its old state fades out yields the new
// one. The pointer must not be kept across update() or fade_in(), as either may erase the state.
const AnimationState* Armature::state(const std::string& name) const {
    for (auto it = states_.rbegin(); it != states_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

void Armature::add_event_listener(const std::string& type, Listener listener) {
    listeners_.emplace_back(type, std::move(listener));
}

// A negative time or play count takes the animation's own value, and 0 plays loops without end.
// Returns null for an unknown name and leaves the running states alone.
const AnimationState* Armature::fade_in(const std::string& name, float fade_in_time, int play_times, int layer,
                                  const std::string& group, FadeOutMode mode) {
    load();
    const ArmatureAnimation* anim = data_.find(name);
    if (!anim) {
        log("Armature " + resource + ": no animation \"" + name + "\"");
        return nullptr;
    }
    float fade = fade_in_time < 0 ? anim->fade_in_time : fade_in_time;
    if (mode == FadeOutMode::SameLayerAndGroup) {
        for (auto it = states_.begin(); it != states_.end();) {
            if (it->layer != layer || it->group != group) {
                ++it;
            } else if (fade <= 0) {
                it = states_.erase(it);
            } else {
                // Out over the same time as the new one comes in, from wherever it stands.
                it->fading_out = true;
                // From weight 0.5 over 0.25 s the rate is -2 per second. A state still at weight 0
                // gets a rate of zero, and advance() removes it on the next update.
                it->fade_rate = -it->weight / fade;
                ++it;
            }
        }
    }
    AnimationState s;
    s.name = name;
    s.layer = layer;
    s.group = group;
    s.play_times = play_times < 0 ? anim->play_times : play_times;
    s.animation = anim;
    s.weight = fade > 0 ? 0.0f : 1.0f;
    s.fade_rate = fade > 0 ? 1.0f / fade : 0.0f;
    states_.push_back(std::move(s));
    // Shows the new mix at once instead of waiting for the next update().
    apply_pose();
    if (Engine* e = services().engine) e->request_redraw();
    return &states_.back();
}

// A finished state at a steady weight only holds its last frame, so it does not count; a looping
// one always does.
bool Armature::animating() const {
    for (const auto& s : states_)
        if (!s.complete || s.fade_rate != 0) return true;
    return false;
}

float Armature::frame_rate() const {
    // A fade mixes two motions; it is short, and gets every frame.
    for (const auto& s : states_)
        if (s.fade_rate != 0) return 0;
    if (part_nodes_.size() != data_.parts.size() || !services().engine) return 0;
    // Pixels per unit of the node, and the farthest a part's picture
    // reaches from its joint (at most the node's diagonal), in pixels.
    const Affine m = node().local_to_canvas();
    const float unit = services().engine->canvas_scale() *
                       std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    const Vec2 size = node().size();
    const float reach = std::hypot(size.x, size.y) * unit;
    const std::vector<Placement> now = placements(0);
    // How far the most moving part goes between now and `ahead`, in steps.
    auto steps = [&](float ahead) {
        std::vector<Placement> then = placements(ahead);
        float worst = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const Placement& a = now[i];
            const Placement& b = then[i];
            float px = std::hypot(b.at.x - a.at.x, b.at.y - a.at.y) * unit +
                       std::abs(b.rotation - a.rotation) * 3.14159265f / 180 * reach +
                       std::max(std::abs(b.scale.x - a.scale.x), std::abs(b.scale.y - a.scale.y)) * reach;
            worst = std::max({worst, px / kPixelStep, std::abs(b.alpha - a.alpha) / kAlphaStep});
        }
        return worst;
    };
    // The longest wait over which (and over half of which, in case the
    // motion turns back) nothing moves by more than a step.
    for (float period : kFramePeriods)
        if (steps(period) <= 1 && steps(period / 2) <= 1) return 1 / period;
    return 0;
}

void Armature::update() {
    if (states_.empty()) return;
    std::vector<AnimationEvent> events;
    advance(engine().delta_time(), events);
    apply_pose();
    if (events.empty()) return;
    // Listeners may start other animations or add listeners, so they hear
    // only after the pose is set, from a copy of the list.
    auto listeners = listeners_;
    // A listener may destroy this armature. The loop runs on local copies and checks before each
    // call, so it touches no member after that.
    Watch alive = watch();
    for (const auto& e : events)
        for (const auto& [type, listener] : listeners)
            if (alive.alive() && type == e.type && listener) listener(e.type, e);
}

void Armature::advance(float dt, std::vector<AnimationEvent>& events) {
    for (auto it = states_.begin(); it != states_.end();) {
        AnimationState& s = *it;
        if (!s.complete) {
            s.time += dt;
            float total = s.animation->duration * float(s.play_times);
            // A long step may run past the end, so time is cut back to the exact total. `complete`
            // then skips this block, which keeps the event to one per state.
            if (s.play_times > 0 && s.time >= total) {
                s.time = total;
                s.complete = true;
                // A state on its way out was replaced; nobody waits for it.
                if (!s.fading_out) events.push_back({kComplete, s.name, s.layer, s.group});
            }
        }
        if (s.fade_rate != 0) {
            s.weight = std::clamp(s.weight + s.fade_rate * dt, 0.0f, 1.0f);
            // The clamp yields exactly 0 or 1 at the ends, so equality is enough. Clearing the
            // rate lets animating() come to rest.
            if (s.weight == 0.0f || s.weight == 1.0f) s.fade_rate = 0;
        }
        if (s.fading_out && s.weight <= 0)
            it = states_.erase(it);
        else
            ++it;
    }
}

PartPose Armature::blended_pose(int part, const std::vector<int>& layers, float ahead) const {
    const PartPose& rest = data_.parts[part].rest;
    Vec2 value[4];
    for (Channel c : {Channel::Offset, Channel::Rotation, Channel::Scale, Channel::Alpha}) {
        Vec2 v = rest_value(rest, c);
        // Lower layers first; each covers what lies below by its states' weights.
        for (int layer : layers) {
            float total = 0;
            Vec2 sum{};
            for (const auto& s : states_) {
                if (s.layer != layer || s.weight <= 0) continue;
                const ArmatureTrack* t = track_of(*s.animation, part, c);
                if (!t) continue;
                Vec2 k = keyed_value(rest, c, t->sample(local_time(s, ahead)));
                sum.x += k.x * s.weight;
                sum.y += k.y * s.weight;
                total += s.weight;
            }
            if (total <= 0) continue;
            float cover = std::min(total, 1.0f);
            v.x += (sum.x / total - v.x) * cover;
            v.y += (sum.y / total - v.y) * cover;
        }
        value[int(c)] = v;
    }
    PartPose p;
    p.offset = value[int(Channel::Offset)];
    p.rotation = value[int(Channel::Rotation)].x;
    p.scale = value[int(Channel::Scale)];
    p.alpha = std::clamp(value[int(Channel::Alpha)].x, 0.0f, 1.0f);
    return p;
}

void Armature::apply_pose() {
    if (part_nodes_.size() != data_.parts.size()) return;
    const std::vector<Placement> at = placements(0);
    for (std::size_t i = 0; i < at.size(); ++i) {
        Node* n = part_nodes_[i];
        n->rect.anchored_position = at[i].at;
        n->rect.rotation.z = at[i].rotation;
        n->rect.local_scale = {at[i].scale.x, at[i].scale.y, 1};
        if (auto* image = n->get<Image>()) image->color.a = at[i].alpha;
    }
}

std::vector<Armature::Placement> Armature::placements(float ahead) const {
    Vec2 size = node().size();
    Vec2 k{size.x / data_.canvas.x, size.y / data_.canvas.y};
    std::vector<int> layers;
    for (const auto& s : states_) layers.push_back(s.layer);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    std::vector<PartPose> poses(data_.parts.size());
    std::vector<Vec2> shift(data_.parts.size());
    std::vector<Placement> out(data_.parts.size());
    for (int i : data_.resolve_order) {
        const ArmaturePart& part = data_.parts[i];
        poses[i] = blended_pose(i, layers, ahead);
        if (part.parent >= 0) {
            // The parent's motion away from its rest, carried to this joint.
            const ArmaturePart& parent = data_.parts[part.parent];
            Vec2 j = canvas_point(part.joint, data_.canvas);
            j = {j.x + part.rest.offset.x, j.y + part.rest.offset.y};
            Vec2 moved = carried(parent, data_.canvas, poses[part.parent], shift[part.parent], j);
            Vec2 still = carried(parent, data_.canvas, parent.rest, {}, j);
            shift[i] = {moved.x - still.x, moved.y - still.y};
        }
        out[i] = {{(poses[i].offset.x + shift[i].x) * k.x, (poses[i].offset.y + shift[i].y) * k.y},
                  poses[i].rotation,
                  poses[i].scale,
                  poses[i].alpha};
    }
    return out;
}

}  // namespace platform
