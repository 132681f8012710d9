/*
 * Easing curves that turn a progress t into a value on the way from a to b. Most of the work is a
 * shape function giving a fraction, which is then scaled onto the range; two-phase curves give
 * each half of t its own shape and meet at the midpoint. No state is kept and t is not clamped, so
 * values outside 0 to 1 extrapolate. Some curves, the bounce among them, pass briefly beyond the
 * range.
 */
#include "ui/curvas.h"

#include <cmath>

float Lineal(float a, float b, float t) { return a + (b - a) * t; }

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kBack = Curvas::OVERSHOOT_BACK;
constexpr float kBack1 = Curvas::OVERSHOOT_BACK + 1.0f;
constexpr float kPeriodo = Curvas::OVERSHOOT_ELASTIC;
// A quarter period, so that Onda(0) is sin(-pi/2) = -1; the elastic curves need that to land on
// their end point.
constexpr float kFase = Curvas::OVERSHOOT_ELASTIC / 4.0f;

// f is a fraction of the range and may lie outside 0 to 1, which is how a curve overshoots.
float Tramo(float a, float b, float f) { return a + (b - a) * f; }

// Two-phase curves: g shapes a..midpoint for t <= 0.5, h midpoint..b after.
template <class G, class H>
float DosFases(float a, float b, float t, G g, H h) {
    // Both shapes receive the raw t, so each must rescale its own half. To join without a jump,
    // g(0.5) must be 1 and h(0.5) must be 0. EaseInOutQuad from 0 to 10 gives 5 * 0.25 = 1.25 at t
    // = 0.25 and 5 + 5 * 0.75 = 8.75 at t = 0.75.
    float m = (a + b) * 0.5f;
    if (t <= 0.5f) return Tramo(a, m, g(t));
    return Tramo(m, b, h(t));
}

float P2(float x) { return x * x; }
float P3(float x) { return x * x * x; }
float P4(float x) { return x * x * x * x; }
float P5(float x) { return x * x * x * x * x; }

// The thresholds sit a little below the bounce offsets (6/11, 9/11, 21/22),
// so the value jumps just above 1 past each of them; the first two compare in
// double, which puts 0.36f and 0.72f on the upper side.
float Rebote(float x) {
    // 7.5625 is 2.75 squared, so this first arc would reach 1 at x = 1/2.75. It is cut at 0.36,
    // where the value steps from about 0.980 to 1.010.
    if (double(x) < 0.36) return (7.5625f * x) * x;
    if (double(x) < 0.72) {
        float d = x - 0.54545456f;
        return 0.75f + (7.5625f * d) * d;
    }
    if (x < 0.9f) {
        float d = x - 0.8181818f;
        return 0.9375f + (7.5625f * d) * d;
    }
    // The last arc ends on 1: at x = 1, d is about 0.04545 and adds the missing 0.015625.
    float d = x - 0.95454544f;
    return 0.984375f + (7.5625f * d) * d;
}

// A sine of period kPeriodo, shifted by kFase; the callers supply the decay.
float Onda(float u) { return std::sin((u - kFase) * 2.0f * kPi / kPeriodo); }

}  // namespace

float Curvas::EaseInQuad(float a, float b, float t) { return Tramo(a, b, P2(t)); }
// An "out" shape is the "in" shape turned round: 1 - f(1 - t) starts fast and settles at b.
float Curvas::EaseOutQuad(float a, float b, float t) { return Tramo(a, b, 1.0f - P2(1.0f - t)); }
float Curvas::EaseInOutQuad(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return P2(2.0f * x); },
                    [](float x) { return 1.0f - P2(1.0f - (2.0f * x - 1.0f)); });
}
float Curvas::EaseOutInQuad(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return 1.0f - P2(1.0f - 2.0f * x); },
                    [](float x) { return P2(2.0f * x - 1.0f); });
}

float Curvas::EaseInCubic(float a, float b, float t) { return Tramo(a, b, P3(t)); }
// With an odd power the 1 - t order matters: t - 1 would flip the sign and push the value past b.
float Curvas::EaseOutCubic(float a, float b, float t) { return Tramo(a, b, 1.0f - P3(1.0f - t)); }
float Curvas::EaseInOutCubic(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return P3(2.0f * x); },
                    [](float x) { return 1.0f - P3(1.0f - (2.0f * x - 1.0f)); });
}
float Curvas::EaseOutInCubic(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return 1.0f - P3(1.0f - 2.0f * x); },
                    [](float x) { return P3(2.0f * x - 1.0f); });
}

float Curvas::EaseInQuart(float a, float b, float t) { return Tramo(a, b, P4(t)); }
// The fourth power is even, so t - 1 gives the same result as 1 - t.
float Curvas::EaseOutQuart(float a, float b, float t) { return Tramo(a, b, 1.0f - P4(t - 1.0f)); }
float Curvas::EaseInOutQuart(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return P4(2.0f * x); },
                    [](float x) { return 1.0f - P4((2.0f * x - 1.0f) - 1.0f); });
}
float Curvas::EaseOutInQuart(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return 1.0f - P4(2.0f * x - 1.0f); },
                    [](float x) { return P4(2.0f * x - 1.0f); });
}

float Curvas::EaseInQuint(float a, float b, float t) { return Tramo(a, b, P5(t)); }
float Curvas::EaseOutQuint(float a, float b, float t) { return Tramo(a, b, 1.0f - P5(1.0f - t)); }
float Curvas::EaseInOutQuint(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return P5(2.0f * x); },
                    [](float x) { return 1.0f - P5(1.0f - (2.0f * x - 1.0f)); });
}
float Curvas::EaseOutInQuint(float a, float b, float t) {
    return DosFases(a, b, t, [](float x) { return 1.0f - P5(1.0f - 2.0f * x); },
                    [](float x) { return P5(2.0f * x - 1.0f); });
}

// With a positive kBack the bracket is negative until t = kBack / kBack1, so the value first moves
// away from b. At t = 1 it equals 1.
float Curvas::EaseInBack(float a, float b, float t) { return Tramo(a, b, t * t * (kBack1 * t - kBack)); }
float Curvas::EaseOutBack(float a, float b, float t) {
    // u runs from -1 to 0. At -1 the sum is 1 + kBack - kBack1 = 0, so the curve starts on a.
    float u = t - 1.0f;
    return Tramo(a, b, 1.0f + u * u * (kBack + kBack1 * u));
}
float Curvas::EaseInOutBack(float a, float b, float t) {
    return DosFases(
        a, b, t,
        [](float x) {
            float v = 2.0f * x;
            return v * v * (kBack1 * v - kBack);
        },
        [](float x) {
            float w = (2.0f * x - 1.0f) - 1.0f;
            return 1.0f + w * w * (kBack + kBack1 * w);
        });
}

float Curvas::EaseInSin(float a, float b, float t) { return Tramo(a, b, 1.0f - std::cos(t * kPi * 0.5f)); }
float Curvas::EaseOutSin(float a, float b, float t) { return Tramo(a, b, std::sin(t * kPi * 0.5f)); }
float Curvas::EaseInOutSin(float a, float b, float t) {
    // The polynomial 3t² - 2t³ stands in for a sine; it is flat at both ends and gives 0.15625 at
    // t = 0.25.
    return Tramo(a, b, (-2.0f * t) * t * t + (3.0f * t) * t);
}
// A parabola that goes out and returns: a at t = 0, b at 0.5 and a again at 1.
float Curvas::EaseArcSin(float a, float b, float t) { return Tramo(a, b, 1.0f - P2(2.0f * t - 1.0f)); }

// Rebote played backwards, so the small bounces come first.
float Curvas::EaseInBounce(float a, float b, float t) { return Tramo(a, b, 1.0f - Rebote(1.0f - t)); }
float Curvas::EaseOutBouce(float a, float b, float t) { return Tramo(a, b, Rebote(t)); }
float Curvas::EaseInOutBouce(float a, float b, float t) {
    float m = (a + b) * 0.5f;
    if (t <= 0.5f) return EaseInBounce(a, m, 2.0f * t);
    return EaseOutBouce(m, a, 2.0f * t - 1.0f);
}

float Curvas::EaseInElastic(float a, float b, float t) {
    float u = t - 1.0f;
    // At t = 1 the power is 1 and the wave -1, which gives b. At t = 0 the factor 2^-10 leaves at
    // most about 0.1% of the range as an offset from a.
    return a - (b - a) * std::pow(2.0f, 10.0f * u) * Onda(u);
}
float Curvas::EaseOutElastic(float a, float b, float t) {
    // Starts on a because 1 + Onda(0) is 0; at t = 1 a remainder of up to about 0.1% of the range
    // is left.
    return Tramo(a, b, 1.0f + std::pow(2.0f, -10.0f * t) * Onda(t));
}
float Curvas::EaseInOutElastic(float a, float b, float t) {
    float m = (a + b) * 0.5f;
    // Each half runs a whole elastic curve over half the range, and both give m at the join.
    if (t <= 0.5f) return EaseInElastic(a, m, 2.0f * t);
    return EaseOutElastic(m, b, 2.0f * t - 1.0f);
}

float Curvas::Shake(float a, float b, float t) {
    float u = t - 1.0f;
    // Oscillates around a and ends there. The sine makes five full swings while the u² factor
    // fades them from full size to nothing.
    return Tramo(a, b, u * (u * std::sin(kPi * 10.0f * u)));
}

float Curvas::Lerp(float a, float b, float t) { return a + (b - a) * t; }
platform::Vec3 Curvas::Lerp(platform::Vec3 from, platform::Vec3 to, float t) {
    return {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t), Lerp(from.z, to.z, t)};
}
float Curvas::InverseLerpVector3(platform::Vec3 inicio, platform::Vec3 fin, platform::Vec3 val) {
    // Only x is compared, so inicio.x and fin.x must differ. From x = 2 to x = 6, a val at x = 3
    // gives 0.25.
    return (val.x - inicio.x) / (fin.x - inicio.x);
}
