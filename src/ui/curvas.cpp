#include "ui/curvas.h"

float Lineal(float a, float b, float t) { return a + (b - a) * t; }
