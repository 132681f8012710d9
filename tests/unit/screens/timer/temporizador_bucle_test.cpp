// The timer in the desktop frame loop as a user meets it: no script and no
// input, so the loop sleeps whenever nothing counts as moving. A sitting
// under way must keep it coming round, in the background too, until the
// end bell, which comes by the clock.
#include <gtest/gtest.h>

#include <chrono>

#include "pantalla_temporizador.h"
#include "platform/services.h"
#include "support/bucle_real.h"

using namespace platform;

namespace {

// Ten minutes of the clock go by in each second of the wall's.
class RelojRapido : public platform::testing::FakeClock {
public:
    double steady_seconds() override {
        return 600.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
    }

private:
    std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
};

TEST_F(PantallaTemporizador, InTheIdleLoopAndTheBackgroundTheEndBellStillComes) {
    RelojRapido reloj;
    services().clock = &reloj;
    tb.preferences.set_int("VLA_TemporizadorMinutos", 5);
    Abrir();
    Tocar("PanelAjustes/BtnEmpezar");
    ASSERT_EQ(Campanadas(), 1);
    tb.engine.application_pause(true);

    CorrerBucleReal(tb, 1.5);
    EXPECT_EQ(Campanadas(), 2);
    EXPECT_EQ(sesiones, (std::vector<std::pair<std::string, int>>{{"Temporizador", 300}}));
    services().clock = &tb.clock;
}

}  // namespace
