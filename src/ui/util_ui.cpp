#include "ui/util_ui.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/engine.h"
#include "platform/services.h"

namespace {

// Halves go to the even neighbour under the default rounding mode, which the
// app never changes.
long long Redondear(float x) { return static_cast<long long>(std::nearbyint(x)); }

// At least two digits, the sign in front of them.
std::string DosDigitos(long long v) {
    std::string d = std::to_string(std::llabs(v));
    if (d.size() < 2) d.insert(0, 2 - d.size(), '0');
    return v < 0 ? "-" + d : d;
}

}  // namespace

float UtilUI::ObtenerAnchoPantalla(float altoReferencia) {
    const platform::Engine& e = platform::engine();
    return float(e.screen_width()) * altoReferencia / float(e.screen_height());
}

std::string UtilUI::FormatearTiempo(float tiempo) {
    float s = float(Redondear(std::fmod(tiempo, 60.0f)));
    long long m = Redondear((tiempo - s) / 60.0f);
    long long seg = static_cast<long long>(s);
    // Rounding the remainder can reach a whole minute (59.6 s): carry it, so
    // the clock reads 01:00 and never shows 60 in the seconds.
    if (seg >= 60) {
        seg -= 60;
        ++m;
    } else if (seg <= -60) {
        seg += 60;
        --m;
    }
    return DosDigitos(m) + ":" + DosDigitos(seg);
}
