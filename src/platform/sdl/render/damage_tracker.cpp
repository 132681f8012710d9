#include "platform/sdl/render/damage_tracker.h"

#include "platform/sdl/render/pixel_rects.h"

namespace platform {
namespace {

bool same(const DamageTracker::Drawn& a, const DamageTracker::Drawn& b) {
    return a.hash == b.hash && a.bounds.x == b.bounds.x && a.bounds.y == b.bounds.y && a.bounds.w == b.bounds.w &&
           a.bounds.h == b.bounds.h;
}

// Few, not overlapping much: neighbours whose bounding box wastes little are
// painted as one, and many scattered areas as their bounding box.
void merge(std::vector<SDL_Rect>& areas) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                SDL_Rect u = bounding(areas[i], areas[j]);
                if (SDL_HasIntersection(&areas[i], &areas[j]) ||
                    area(u) * 4 <= (area(areas[i]) + area(areas[j])) * 5) {
                    areas[i] = u;
                    areas.erase(areas.begin() + long(j));
                    merged = true;
                }
            }
    }
    constexpr std::size_t kMostAreas = 8;
    if (areas.size() > kMostAreas) {
        SDL_Rect u{};
        for (const SDL_Rect& a : areas) u = bounding(u, a);
        areas = {u};
    }
}

}  // namespace

std::vector<SDL_Rect> DamageTracker::advance(std::vector<Drawn> frame, int output_w, int output_h, bool everything) {
    std::vector<SDL_Rect> areas;
    if (everything)
        areas.push_back({0, 0, output_w, output_h});
    else
        areas = damage(frame, output_w, output_h);
    shown_ = std::move(frame);
    return areas;
}

std::size_t DamageTracker::same_start(const std::vector<Drawn>& frame) const {
    std::size_t n = 0;
    while (n < frame.size() && n < shown_.size() && same(frame[n], shown_[n])) ++n;
    return n;
}

std::vector<SDL_Rect> DamageTracker::damage(const std::vector<Drawn>& frame, int output_w, int output_h) const {
    // Ops alike at the start and at the end show the same; in between, ops
    // compared place by place when the counts agree, else all of them.
    std::size_t n = frame.size(), m = shown_.size(), head = 0, tail = 0;
    while (head < n && head < m && same(frame[head], shown_[head])) ++head;
    while (tail < n - head && tail < m - head && same(frame[n - 1 - tail], shown_[m - 1 - tail])) ++tail;
    std::vector<SDL_Rect> areas;
    auto add = [&](const SDL_Rect& r) {
        if (!empty(r)) areas.push_back(r);
    };
    if (n == m) {
        for (std::size_t i = head; i < n - tail; ++i)
            if (!same(frame[i], shown_[i])) {
                add(frame[i].bounds);
                add(shown_[i].bounds);
            }
    } else {
        for (std::size_t i = head; i < n - tail; ++i) add(frame[i].bounds);
        for (std::size_t i = head; i < m - tail; ++i) add(shown_[i].bounds);
    }
    merge(areas);
    for (bool grown = true; grown;) {
        grown = false;
        for (SDL_Rect& a : areas)
            for (const Drawn& op : frame)
                if (op.whole && SDL_HasIntersection(&op.bounds, &a) && !contains(a, op.bounds)) {
                    a = bounding(a, op.bounds);
                    grown = true;
                }
        if (grown) merge(areas);
    }
    long long total = 0;
    for (const SDL_Rect& a : areas) total += area(a);
    // Most of the screen: once, as the box around them all (a list that
    // scrolls under a still header leaves the header alone).
    if (areas.size() > 1 && total * 5 > (long long)output_w * output_h * 3) {
        SDL_Rect u{};
        for (const SDL_Rect& a : areas) u = bounding(u, a);
        return {intersection(u, SDL_Rect{0, 0, output_w, output_h})};
    }
    return areas;
}

}  // namespace platform
