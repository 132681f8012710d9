/*
 * Checks that FPSMonitor turns a frame's length into a whole number of frames per second and
 * writes it to the Text it is given. Each case builds a one-node screen, runs a frame, sets the
 * case's frame time and runs another before reading the text.
 */
#include "ui/fps_monitor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

struct Cuadro {
    float segundos;
    const char* texto;
};
void PrintTo(const Cuadro& c, std::ostream* os) { *os << c.segundos << " s -> " << c.texto; }

class FPSMonitorTest : public ::testing::TestWithParam<Cuadro> {
protected:
    platform::testing::TestBackend tb;
    Text* texto = nullptr;
};

TEST_P(FPSMonitorTest, EscribeLosCuadrosPorSegundoEnteros) {
    tb.engine.register_screen("Fps", [this](Node& root) {
        Node* n = root.add_child("Fps");
        n->add<FPSMonitor>().fpsText = &n->add<Text>();
        texto = n->get<Text>();
    });
    tb.engine.load_screen("Fps");
    // Runs with the backend's default time; the case's time counts only from the next step, whose
    // text is read.
    tb.step();
    tb.set_frame_time(GetParam().segundos);
    tb.step();
    EXPECT_EQ(texto->content, GetParam().texto);
}
// A 1/60 s frame gives just under 60 in single precision.
INSTANTIATE_TEST_SUITE_P(FPSMonitor, FPSMonitorTest,
                         ::testing::Values(Cuadro{0.02f, "FPS:50"}, Cuadro{1.0f / 60.0f, "FPS:59"},
                                           Cuadro{0.03f, "FPS:33"}, Cuadro{0.5f, "FPS:2"}),
                         // Named by what it shows: FPS50.
                         [](const auto& caso) {
                             std::string n = caso.param.texto;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the colon has to go.
                             n.erase(n.find(':'), 1);
                             return n;
                         });

}  // namespace
