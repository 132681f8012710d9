#include "ui/curvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Curva {
    const char* nombre;
    DelegadoAnimacion f;
};
void PrintTo(const Curva& c, std::ostream* os) { *os << c.nombre; }

#define CURVA(n) Curva{#n, &Curvas::n}

// Curves that start at a and end at b.
const Curva kDeAaB[] = {
    CURVA(Lineal),         CURVA(EaseInQuad),     CURVA(EaseOutQuad),    CURVA(EaseInOutQuad),
    CURVA(EaseOutInQuad),  CURVA(EaseInCubic),    CURVA(EaseOutCubic),   CURVA(EaseInOutCubic),
    CURVA(EaseOutInCubic), CURVA(EaseInQuart),    CURVA(EaseOutQuart),   CURVA(EaseInOutQuart),
    CURVA(EaseOutInQuart), CURVA(EaseInQuint),    CURVA(EaseOutQuint),   CURVA(EaseInOutQuint),
    CURVA(EaseOutInQuint), CURVA(EaseInBack),     CURVA(EaseOutBack),    CURVA(EaseInOutBack),
    CURVA(EaseInSin),      CURVA(EaseOutSin),     CURVA(EaseInOutSin),   CURVA(EaseInBounce),
    CURVA(EaseOutBouce),   CURVA(EaseInElastic),  CURVA(EaseOutElastic), CURVA(EaseInOutElastic),
};
const Curva kOtras[] = {CURVA(EaseArcSin), CURVA(EaseInOutBouce), CURVA(Shake)};

// Two-phase curves meet at the midpoint, and t = 0.5 is still the first half.
const Curva kDosFases[] = {
    CURVA(EaseInOutQuad),  CURVA(EaseOutInQuad),  CURVA(EaseInOutCubic), CURVA(EaseOutInCubic),
    CURVA(EaseInOutQuart), CURVA(EaseOutInQuart), CURVA(EaseInOutQuint), CURVA(EaseOutInQuint),
    CURVA(EaseInOutBack),  CURVA(EaseInOutBouce), CURVA(EaseInOutElastic),
};

constexpr float kA = 2.0f, kB = 12.0f;  // a start and end with a width of 10
float Normalizado(float v) { return (v - kA) / (kB - kA); }

class ExtremosDeAaB : public ::testing::TestWithParam<Curva> {};

TEST_P(ExtremosDeAaB, EmpiezaEnAYTerminaEnB) {
    DelegadoAnimacion f = GetParam().f;
    std::string n = GetParam().nombre;
    // The elastic curves leave a small remainder at one end; the two-phase
    // one inherits both, at half the size.
    float inicio = n == "EaseInElastic" ? 0.00061f : n == "EaseInOutElastic" ? 0.000305f : 0.0f;
    float fin = n == "EaseOutElastic" ? 0.99939f : n == "EaseInOutElastic" ? 0.999695f : 1.0f;
    EXPECT_NEAR(Normalizado(f(kA, kB, 0)), inicio, 2e-5f);
    EXPECT_NEAR(Normalizado(f(kA, kB, 1)), fin, 2e-5f);
}
INSTANTIATE_TEST_SUITE_P(Curvas, ExtremosDeAaB, ::testing::ValuesIn(kDeAaB));

class PuntoMedio : public ::testing::TestWithParam<Curva> {};

TEST_P(PuntoMedio, MitadEsElPuntoMedio) {
    EXPECT_NEAR(GetParam().f(kA, kB, 0.5f), (kA + kB) * 0.5f, 1e-5f);
}
INSTANTIATE_TEST_SUITE_P(Curvas, PuntoMedio, ::testing::ValuesIn(kDosFases));

class ConAIgualB : public ::testing::TestWithParam<Curva> {};

TEST_P(ConAIgualB, SiempreDaA) {
    for (float t = 0; t <= 1.0f; t += 0.05f) EXPECT_EQ(GetParam().f(3.5f, 3.5f, t), 3.5f) << "t=" << t;
}
INSTANTIATE_TEST_SUITE_P(DeAaB, ConAIgualB, ::testing::ValuesIn(kDeAaB));
INSTANTIATE_TEST_SUITE_P(Otras, ConAIgualB, ::testing::ValuesIn(kOtras));

// Values at single points, on the unit range.
struct Punto {
    Curva curva;
    float t;
    float esperado;
    float tolerancia;
};
void PrintTo(const Punto& p, std::ostream* os) { *os << p.curva.nombre << "(" << p.t << ")"; }

class Valores : public ::testing::TestWithParam<Punto> {};

TEST_P(Valores, EnUnPunto) {
    const Punto& p = GetParam();
    EXPECT_NEAR(p.curva.f(0, 1, p.t), p.esperado, p.tolerancia);
}
INSTANTIATE_TEST_SUITE_P(
    Curvas, Valores,
    ::testing::Values(
        // Smoothstep, not the sine value 0.1464.
        Punto{CURVA(EaseInOutSin), 0.25f, 0.15625f, 1e-6f},
        Punto{CURVA(EaseArcSin), 0.0f, 0.0f, 1e-6f}, Punto{CURVA(EaseArcSin), 0.5f, 1.0f, 1e-6f},
        Punto{CURVA(EaseArcSin), 1.0f, 0.0f, 1e-6f}, Punto{CURVA(EaseInOutBouce), 1.0f, 0.0f, 1e-6f},
        Punto{CURVA(Shake), 0.0f, 0.0f, 1e-5f}, Punto{CURVA(Shake), 1.0f, 0.0f, 1e-6f},
        // The bounce thresholds sit below the offsets, so it jumps above 1.
        Punto{CURVA(EaseOutBouce), 0.3599f, 0.9796f, 1e-4f}, Punto{CURVA(EaseOutBouce), 0.36f, 1.0101f, 1e-4f},
        Punto{CURVA(EaseOutBouce), 0.72f, 1.0104f, 1e-4f}, Punto{CURVA(EaseOutBouce), 0.9f, 1.0069f, 1e-4f},
        Punto{CURVA(EaseInBounce), 1.0f - 0.36f, 1.0f - 1.0101f, 1e-4f},
        // The back curves' overshoot is 1.70158: a slip in its digits moves
        // these by some 4e-4, which the extremes above do not see.
        Punto{CURVA(EaseInBack), 0.5f, -0.0876975f, 1e-6f}, Punto{CURVA(EaseOutBack), 0.5f, 1.0876975f, 1e-6f},
        Punto{CURVA(EaseInOutBack), 0.25f, -0.04384875f, 1e-6f},
        Punto{CURVA(EaseInOutBack), 0.75f, 1.04384875f, 1e-6f},
        Punto{CURVA(EaseOutQuad), 0.25f, 0.4375f, 1e-6f}, Punto{CURVA(EaseInCubic), 0.5f, 0.125f, 1e-6f},
        Punto{CURVA(EaseOutQuart), 0.5f, 0.9375f, 1e-6f}, Punto{CURVA(EaseInQuint), 0.5f, 0.03125f, 1e-6f},
        Punto{CURVA(EaseInSin), 0.5f, 0.29289f, 1e-5f}, Punto{CURVA(EaseOutSin), 0.5f, 0.70711f, 1e-5f},
        Punto{CURVA(EaseInOutQuad), 0.25f, 0.125f, 1e-6f}, Punto{CURVA(EaseOutInQuad), 0.25f, 0.375f, 1e-6f},
        Punto{CURVA(EaseInOutCubic), 0.75f, 0.9375f, 1e-6f}, Punto{CURVA(EaseOutInCubic), 0.75f, 0.5625f, 1e-6f}));

// The extremes over a fine grid of t.
struct Extremo {
    Curva curva;
    bool maximo;
    float valor;
    float en;  // the t where it is reached; < 0 when it does not matter
};
void PrintTo(const Extremo& e, std::ostream* os) { *os << e.curva.nombre << (e.maximo ? " max" : " min"); }

class Extremos : public ::testing::TestWithParam<Extremo> {};

TEST_P(Extremos, PicoDeLaCurva) {
    const Extremo& e = GetParam();
    float mejor = e.curva.f(0, 1, 0), donde = 0;
    for (int i = 1; i <= 10000; ++i) {
        float t = float(i) / 10000.0f;
        float v = e.curva.f(0, 1, t);
        if (e.maximo ? v > mejor : v < mejor) mejor = v, donde = t;
    }
    EXPECT_NEAR(mejor, e.valor, 5e-4f);
    if (e.en >= 0) {
        EXPECT_NEAR(donde, e.en, 0.01f);
    }
}
INSTANTIATE_TEST_SUITE_P(Curvas, Extremos,
                         ::testing::Values(Extremo{CURVA(EaseOutBack), true, 1.1f, 0.58f},
                                           Extremo{CURVA(EaseInBack), false, -0.1f, 0.42f},
                                           Extremo{CURVA(EaseOutElastic), true, 1.3197f, 0.154f},
                                           Extremo{CURVA(Shake), true, 0.905f, -1},
                                           Extremo{CURVA(Shake), false, -0.725f, -1},
                                           // Never reaches b: tops out at the midpoint.
                                           Extremo{CURVA(EaseInOutBouce), true, 0.5f, 0.5f}));

TEST(CurvasPorSegmentos, EaseInOutBouceVuelveAA) {
    // The second half bounces from the midpoint back down, not up to b.
    EXPECT_LT(Curvas::EaseInOutBouce(0, 1, 0.9f), 0.5f);
    EXPECT_NEAR(Curvas::EaseInOutBouce(0, 1, 0.75f), 0.5f - 0.5f * 0.765625f, 1e-5f);
}

TEST(CurvasPorSegmentos, ElasticoInOutUsaCadaMitad) {
    // The first half swings below a on its way to the midpoint, the second
    // overshoots b; the two halves mirror each other about the midpoint.
    struct {
        float t, esperado;
    } const kPuntos[] = {{0.1f, -0.004346f}, {0.3f, 0.194841f},  {0.4f, -1.126211f}, {0.45f, -0.556302f},
                         {0.55f, 10.556302f}, {0.6f, 11.126211f}, {0.7f, 9.805159f},  {0.9f, 10.004346f}};
    for (auto p : kPuntos) EXPECT_NEAR(Curvas::EaseInOutElastic(0, 10, p.t), p.esperado, 1e-4f) << "t=" << p.t;
}

TEST(CurvasPorSegmentos, NoSeRecortaT) {
    EXPECT_FLOAT_EQ(Curvas::Lineal(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Curvas::EaseInQuad(0, 10, -1.0f), 10.0f);
}

TEST(Interpolacion, Lerp) {
    EXPECT_FLOAT_EQ(Curvas::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Curvas::Lerp(2, 4, 2.0f), 6.0f);  // not clamped
    platform::Vec3 v = Curvas::Lerp({0, 10, -4}, {10, 20, 4}, 1.5f);
    EXPECT_FLOAT_EQ(v.x, 15);
    EXPECT_FLOAT_EQ(v.y, 25);
    EXPECT_FLOAT_EQ(v.z, 8);
}

TEST(Interpolacion, InverseLerpVector3SoloMiraX) {
    EXPECT_FLOAT_EQ(Curvas::InverseLerpVector3({0, 100, 5}, {10, -3, 7}, {2.5f, 999, -1}), 0.25f);
    EXPECT_FLOAT_EQ(Curvas::InverseLerpVector3({0, 0, 0}, {10, 0, 0}, {-5, 0, 0}), -0.5f);
}

}  // namespace
