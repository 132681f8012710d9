#pragma once

// Easing curves. Each one maps a start value a, an end value b and a
// normalised time t in [0, 1] to the value at that time.
using DelegadoAnimacion = float (*)(float a, float b, float t);

// Straight line from a to b.
float Lineal(float a, float b, float t);
