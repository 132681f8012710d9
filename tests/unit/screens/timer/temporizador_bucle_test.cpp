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

// Once started, the clock stands still for half a second of the wall's and
// then is five minutes on: no text changes on screen meanwhile, so only a
// loop that keeps coming round for the sitting sees the end.
class RelojASaltos : public platform::testing::FakeClock {
public:
    double steady_seconds() override {
        if (!en_marcha_) return steady;
        const double pared = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
        return steady + (pared >= 0.5 ? 300.0 : 0.0);
    }
    void Arrancar() {
        en_marcha_ = true;
        inicio_ = std::chrono::steady_clock::now();
    }

private:
    bool en_marcha_ = false;
    std::chrono::steady_clock::time_point inicio_;
};

TEST_F(PantallaTemporizador, InTheIdleLoopAndTheBackgroundTheEndBellStillComes) {
    RelojASaltos reloj;
    services().clock = &reloj;
    tb.preferences.set_int("VLA_TemporizadorMinutos", 5);
    Abrir();
    Tocar("PanelAjustes/BtnEmpezar");
    ASSERT_EQ(Campanadas(), 1);
    tb.engine.application_pause(true);
    // The music's fade out is over: nothing else on the screen moves.
    tb.step(20);
    ASSERT_EQ(Campanadas(), 1);

    std::cerr << "busy " << tb.engine.busy() << " rate " << tb.engine.frame_rate_needed() << " work " << tb.engine.has_work() << "\n";
    reloj.Arrancar();
    CorrerBucleReal(tb, 1.5);
    EXPECT_EQ(Campanadas(), 2);
    EXPECT_EQ(sesiones, (std::vector<std::pair<std::string, int>>{{"Temporizador", 300}}));
    services().clock = &tb.clock;
}

}  // namespace
