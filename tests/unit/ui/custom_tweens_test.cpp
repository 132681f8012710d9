/*
 * Checks tweens frame by frame at 0.1 s a frame: which calls a tween makes, with what values, and
 * when numTweens changes. The parameterized tests run the same checks on one, two, three and four
 * components through kTipos, whose entries turn each typed callback into a Registro of plain
 * floats. The later tests cover the curve, stopping, and the life of the runner that contexto()
 * returns, including its replacement after it is destroyed.
 */
#include "ui/custom_tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/testing/test_backend.h"

using platform::Color;
using platform::RoutineHandle;
using platform::Vec2;
using platform::Vec3;

namespace {

struct Llamada {
    std::vector<float> valor;
    bool terminado;
};
using Registro = std::vector<Llamada>;

// Component i of every tween here goes from i + 1 to 10 (i + 1).
float Inicio(int i) { return float(i + 1); }
// Component 0 runs from 1 to 10 and component 1 from 2 to 20, so swapped components would show.
float Final(int i) { return 10.0f * float(i + 1); }

struct Tipo {
    const char* nombre;
    int componentes;
    bool llamadaInicial;  // shows its start value when it starts
    // The callbacks hold a reference to the Registro, so no frame may run once it has gone out of
    // scope.
    std::function<RoutineHandle(float duracion, float retraso, Registro&)> animar;
};

const Tipo kTipos[] = {
    {"Valor", 1, false,
     [](float d, float r, Registro& reg) {
         return CustomTweens::AnimarValor(
             Inicio(0), Final(0), d, [&reg](float v, bool f) { reg.push_back({{v}, f}); }, r);
     }},
    {"Color", 4, false,
     [](float d, float r, Registro& reg) {
         return CustomTweens::AnimarColor(
             {Inicio(0), Inicio(1), Inicio(2), Inicio(3)}, {Final(0), Final(1), Final(2), Final(3)}, d,
             [&reg](Color c, bool f) { reg.push_back({{c.r, c.g, c.b, c.a}, f}); }, r);
     }},
    {"Vector3", 3, false,
     [](float d, float r, Registro& reg) {
         return CustomTweens::AnimarVector3(
             {Inicio(0), Inicio(1), Inicio(2)}, {Final(0), Final(1), Final(2)}, d,
             [&reg](Vec3 v, bool f) { reg.push_back({{v.x, v.y, v.z}, f}); }, r);
     }},
    {"Vector2", 2, true,
     [](float d, float r, Registro& reg) {
         return CustomTweens::AnimarVector2(
             {Inicio(0), Inicio(1)}, {Final(0), Final(1)}, d,
             [&reg](Vec2 v, bool f) { reg.push_back({{v.x, v.y}, f}); }, r);
     }},
};

void PrintTo(const Tipo& t, std::ostream* os) { *os << t.nombre; }

class Tweens : public ::testing::Test {
protected:
    // The engine's first frame has no elapsed time; get it out of the way and
    // let tweens started between frames see the usual frame time.
    void SetUp() override {
        tb.step();
        tb.set_frame_time(0.1f);
    }
    int numTweens() { return CustomTweens::contexto().numTweens; }

    platform::testing::TestBackend tb{0.1f};
};

class TweenPorTipo : public Tweens, public ::testing::WithParamInterface<Tipo> {
protected:
    // Shifts the expected counts and indices by one for the type whose first call only shows the
    // start value.
    int extra() const { return GetParam().llamadaInicial ? 1 : 0; }
    // Every component of the call sits on the straight line at time u.
    void EnLinea(const Llamada& l, float u) const {
        // Guards the indexing below: a wrong size ends this helper before the loop.
        ASSERT_EQ(int(l.valor.size()), GetParam().componentes);
        for (int i = 0; i < GetParam().componentes; ++i)
            EXPECT_NEAR(l.valor[i], Inicio(i) + (Final(i) - Inicio(i)) * u, 1e-4f) << "componente " << i;
    }
};

TEST_P(TweenPorTipo, AdvancesOncePerFrameAndEndsAFrameAfterTheFinishedCall) {
    Registro reg;
    GetParam().animar(1.0f, 0, reg);
    // The first advance happens inside the starting call.
    ASSERT_EQ(int(reg.size()), extra() + 1);
    // The starting call made advance 1, so nine frames bring it to ten, and 10 x 0.1 fills the
    // duration of 1.
    tb.step(9);
    ASSERT_EQ(int(reg.size()), extra() + 10);
    if (extra()) EnLinea(reg[0], 0);
    for (int k = 1; k <= 10; ++k) {
        // Advance k sits at extra() + k - 1. For k = 1 component 0 must read 1 + 9 x 0.1 = 1.9.
        const Llamada& l = reg[extra() + k - 1];
        EnLinea(l, 0.1f * float(k));
        EXPECT_EQ(l.terminado, k == 10) << "llamada " << k;
    }
    // Compared exactly: the last call must give the end value itself, not one reached by adding up
    // rounded steps.
    for (int i = 0; i < GetParam().componentes; ++i) EXPECT_EQ(reg.back().valor[i], Final(i));
    // The finished call has been made, but the tween stays counted until the next frame.
    EXPECT_EQ(numTweens(), 1);
    tb.step();
    EXPECT_EQ(numTweens(), 0);
    tb.step(3);
    EXPECT_EQ(int(reg.size()), extra() + 10);
}

TEST_P(TweenPorTipo, DelayCountsDownWithoutAdvancing) {
    Registro reg;
    GetParam().animar(1.0f, 0.25f, reg);
    // Only a two-component tween shows anything during the delay.
    ASSERT_EQ(int(reg.size()), extra());
    if (extra()) EnLinea(reg[0], 0);
    tb.step(2);  // delay 0.15, 0.05, then -0.05 on the next step
    ASSERT_EQ(int(reg.size()), extra());
    tb.step();
    ASSERT_EQ(int(reg.size()), extra() + 1);
    // The 0.05 by which the delay was overrun is not credited: the first advance is a whole frame,
    // 0.1.
    EnLinea(reg.back(), 0.1f);
    EXPECT_FALSE(reg.back().terminado);
}

TEST_P(TweenPorTipo, ZeroDurationMakesOneFinishedCallWithTheEndValue) {
    Registro reg;
    // The only advance happens inside the starting call and lands on the end value; the next frame
    // just takes the tween off the count.
    GetParam().animar(0, 0, reg);
    ASSERT_EQ(int(reg.size()), extra() + 1);
    EnLinea(reg.back(), 1);
    EXPECT_TRUE(reg.back().terminado);
    tb.step();
    EXPECT_EQ(numTweens(), 0);
    EXPECT_EQ(int(reg.size()), extra() + 1);
}

TEST_P(TweenPorTipo, NegativeDurationEndsAtOnceWithoutAdvancing) {
    Registro reg;
    RoutineHandle h = GetParam().animar(-1.0f, 0, reg);
    // No frame has run yet, so the tween must already be over and uncounted when the starting call
    // returns.
    EXPECT_EQ(numTweens(), 0);
    EXPECT_FALSE(h.running());
    ASSERT_EQ(int(reg.size()), extra());
    if (extra()) {
        EnLinea(reg[0], 0);
        EXPECT_FALSE(reg[0].terminado);
    }
}

INSTANTIATE_TEST_SUITE_P(Tipos, TweenPorTipo, ::testing::ValuesIn(kTipos),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// Reaches b at t = 0.5 and goes as far again by t = 1, so any clamping of the result would show.
float Doble(float a, float b, float t) { return a + (b - a) * 2 * t; }

TEST_F(Tweens, ColourAppliesTheCurveToEachComponentWithoutClamping) {
    std::vector<Color> vistos;
    CustomTweens::AnimarColor(
        {0, 0.5f, 1, 0.2f}, {1, 1, 0, 0.6f}, 0.2f, [&](Color c, bool) { vistos.push_back(c); }, 0, Doble);
    // A duration of 0.2 gives two advances, t = 0.5 in the starting call and t = 1 in the first
    // frame; the second frame adds no call.
    tb.step(2);
    ASSERT_EQ(vistos.size(), 2u);
    auto igual = [](Color c, Color e) {
        EXPECT_FLOAT_EQ(c.r, e.r);
        EXPECT_FLOAT_EQ(c.g, e.g);
        EXPECT_FLOAT_EQ(c.b, e.b);
        EXPECT_FLOAT_EQ(c.a, e.a);
    };
    igual(vistos[0], {1, 1, 0, 0.6f});
    // At t = 1 the curve's result stands even in the last call: red is 0 + 1 x 2 = 2, blue is 1 -
    // 1 x 2 = -1.
    igual(vistos[1], {2, 1.5f, -1, 1.0f});
}

TEST_F(Tweens, StoppingSuppressesTheFinishedCallAndCountsEveryStop) {
    int llamadas = 0;
    bool terminado = false;
    RoutineHandle h = CustomTweens::AnimarValor(0, 1, 0.3f, [&](float, bool f) {
        ++llamadas;
        terminado |= f;
    });
    tb.step();
    // Stopped after two of its three advances, one frame before the call that would have been
    // marked finished.
    CustomTweens::DetenerAnimacion(h);
    EXPECT_EQ(numTweens(), 0);
    tb.step(5);
    EXPECT_EQ(llamadas, 2);
    EXPECT_FALSE(terminado);

    // Stopping again, or stopping a tween that ended by itself, still counts.
    CustomTweens::DetenerAnimacion(h);
    // The count follows the stops, not the tweens still running, so a repeated stop takes it from
    // 0 to -1.
    EXPECT_EQ(numTweens(), -1);
    RoutineHandle acabado = CustomTweens::AnimarValor(0, 1, 0, [](float, bool) {});
    tb.step();
    // The new tween raised the count to 0 and its own end lowered it again; stopping it afterwards
    // lowers it once more.
    EXPECT_EQ(numTweens(), -1);
    CustomTweens::DetenerAnimacion(acabado);
    EXPECT_EQ(numTweens(), -2);

    // An empty handle is the exception: it leaves the count alone.
    CustomTweens::DetenerAnimacion(RoutineHandle{});
    EXPECT_EQ(numTweens(), -2);
}

TEST_F(Tweens, StoppingAllEndsEveryTweenAndKeepsTheCount) {
    int llamadas = 0;
    CustomTweens::AnimarValor(0, 1, 1, [&](float, bool) { ++llamadas; });
    CustomTweens::AnimarVector3({}, {1, 1, 1}, 1, [&](Vec3, bool) { ++llamadas; }, 0.5f);
    CustomTweens::DetenerAnimaciones();
    tb.step(20);
    // The single call is the first tween's advance on starting; the second was still in its 0.5
    // delay.
    EXPECT_EQ(llamadas, 1);
    // Stopping everything does not touch numTweens, so both tweens remain counted.
    EXPECT_EQ(numTweens(), 2);
}

TEST_F(Tweens, RunnerSurvivesAScreenLoad) {
    int llamadas = 0;
    CustomTweens::AnimarValor(0, 1, 1, [&](float, bool) { ++llamadas; });
    platform::Watch runner = CustomTweens::contexto().watch();
    tb.engine.register_screen("X", [](platform::Node&) {});
    tb.engine.load_screen("X");
    tb.step();
    EXPECT_TRUE(runner.alive());
    // One call on starting and one in the frame after the load: the tween kept advancing across
    // the screen change.
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(tb.engine.kept_root().find("TweenManager"), &CustomTweens::contexto().node());
}

TEST_F(Tweens, DestroyedRunnerIsReplacedAndItsTweensAreLost) {
    bool terminado = false;
    RoutineHandle h = CustomTweens::AnimarValor(0, 1, 0.5f, [&](float, bool f) { terminado |= f; });
    platform::Watch viejo = CustomTweens::contexto().watch();
    CustomTweens::contexto().node().destroy();
    // The old runner and its tween are checked after a frame has passed since destroy().
    tb.step();
    EXPECT_FALSE(viejo.alive());
    EXPECT_FALSE(h.running());

    // Asking for the context again creates a runner under the kept root, with its count back at 0.
    CustomTweens& nuevo = CustomTweens::contexto();
    EXPECT_TRUE(nuevo.watch().alive());
    EXPECT_EQ(nuevo.numTweens, 0);
    EXPECT_EQ(tb.engine.kept_root().find("TweenManager"), &nuevo.node());
    // Ten frames are twice what the 0.5 tween needed, so a finished call would have arrived by now
    // had it moved to the new runner.
    tb.step(10);
    EXPECT_FALSE(terminado);
}

TEST_F(Tweens, ATweenStartedInTheFrameItsRunnerWasDestroyedGoesToANewRunner) {
    platform::Watch viejo = CustomTweens::contexto().watch();
    // No frame runs between destroy() and the next start, so the tween must not attach to the
    // runner that is going away.
    CustomTweens::contexto().node().destroy();
    bool terminado = false;
    CustomTweens::AnimarValor(0, 1, 0.3f, [&](float, bool f) { terminado |= f; });
    tb.step(5);
    EXPECT_FALSE(viejo.alive());
    EXPECT_TRUE(terminado);
    // Just one child is left under the kept root, so the old node is gone and a single runner
    // replaced it.
    EXPECT_EQ(tb.engine.kept_root().children().size(), 1u);
}

}  // namespace
