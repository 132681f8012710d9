#pragma once

#include "platform/engine/math.h"

// Easing curves. Each one maps a start value a, an end value b and a
// normalised time t in [0, 1] to the value at that time.
using DelegadoAnimacion = float (*)(float a, float b, float t);

// Straight line from a to b.
float Lineal(float a, float b, float t);

// The tween engine's full set of curves and interpolations, all in single
// precision. None clamps t. Two-phase curves (InOut, OutIn) meet at the
// midpoint of a and b, and t = 0.5 still belongs to their first half.
struct Curvas {
    // Overshoot of the back curves, and period of the elastic ones (their
    // phase shift is a quarter of it).
    static constexpr float OVERSHOOT_BACK = 1.70158f;
    static constexpr float OVERSHOOT_ELASTIC = 0.35f;

    static float Lineal(float a, float b, float t) { return ::Lineal(a, b, t); }

    static float EaseInQuad(float a, float b, float t);
    static float EaseOutQuad(float a, float b, float t);
    static float EaseInOutQuad(float a, float b, float t);
    static float EaseOutInQuad(float a, float b, float t);

    static float EaseInCubic(float a, float b, float t);
    static float EaseOutCubic(float a, float b, float t);
    static float EaseInOutCubic(float a, float b, float t);
    static float EaseOutInCubic(float a, float b, float t);

    static float EaseInQuart(float a, float b, float t);
    static float EaseOutQuart(float a, float b, float t);
    static float EaseInOutQuart(float a, float b, float t);
    static float EaseOutInQuart(float a, float b, float t);

    static float EaseInQuint(float a, float b, float t);
    static float EaseOutQuint(float a, float b, float t);
    static float EaseInOutQuint(float a, float b, float t);
    static float EaseOutInQuint(float a, float b, float t);

    static float EaseInBack(float a, float b, float t);
    static float EaseOutBack(float a, float b, float t);
    static float EaseInOutBack(float a, float b, float t);

    static float EaseInSin(float a, float b, float t);
    static float EaseOutSin(float a, float b, float t);
    // A cubic smoothstep, kept under its historical name.
    static float EaseInOutSin(float a, float b, float t);
    // An arch: b at t = 0.5, back at a at t = 1.
    static float EaseArcSin(float a, float b, float t);

    static float EaseInBounce(float a, float b, float t);
    static float EaseOutBouce(float a, float b, float t);
    // Bounces up to the midpoint and back down to a; never reaches b.
    static float EaseInOutBouce(float a, float b, float t);

    static float EaseInElastic(float a, float b, float t);
    static float EaseOutElastic(float a, float b, float t);
    static float EaseInOutElastic(float a, float b, float t);

    // A damped wobble that starts and ends at a.
    static float Shake(float a, float b, float t);

    static float Lerp(float a, float b, float t);
    static platform::Vec3 Lerp(platform::Vec3 from, platform::Vec3 to, float t);
    // Where val.x lies between inicio.x and fin.x; y and z are ignored.
    static float InverseLerpVector3(platform::Vec3 inicio, platform::Vec3 fin, platform::Vec3 val);
};
