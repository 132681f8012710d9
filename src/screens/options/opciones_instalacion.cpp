/*
 * Drives the two rows that depend on the platform's AppInstall service. start() hides both when
 * there is no service; otherwise it subscribes to changes and fills the rows a first time. Storage
 * and install answers arrive through callbacks guarded by watch(), and each one updates its row
 * and asks for a redraw.
 */
#include "screens/options/opciones_instalacion.h"

#include <cstdio>

#include "platform/app_install.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"

void OpcionesInstalacion::start() {
    platform::AppInstall* app = platform::services().app_install;
    if (filaEspacio) filaEspacio->set_active(app != nullptr);
    if (!app) {
        if (filaInstalar) filaInstalar->set_active(false);
        return;
    }
    // The subscription only reports later changes, so ActualizarInstalar is also called directly
    // for the state as it is now.
    app->set_on_change(platform::guarded(watch(), [this] { ActualizarInstalar(); }));
    ActualizarInstalar();
    ActualizarEspacio();
}

void OpcionesInstalacion::ActualizarInstalar() {
    platform::AppInstall* app = platform::services().app_install;
    if (filaInstalar) filaInstalar->set_active(app && app->can_install());
    platform::engine().request_redraw();
}

void OpcionesInstalacion::ActualizarEspacio() {
    platform::AppInstall* app = platform::services().app_install;
    if (!app) return;
    app->storage(platform::guarded(watch(), [this](std::optional<platform::AppInstall::Storage> s) {
        // An empty answer shows a dash instead of a misleading zero.
        if (txtEspacio) txtEspacio->content = s ? FormatearEspacio(s->used) : "—";
        platform::engine().request_redraw();
    }));
}

void OpcionesInstalacion::OnBtnInstalar() {
    platform::AppInstall* app = platform::services().app_install;
    if (!app || !app->can_install()) return;
    platform::log("OnBtnInstalar");
    app->install(platform::guarded(watch(), [this](bool aceptada) {
        platform::log(aceptada ? "la app se instala" : "instalación rechazada");
        // Whatever the answer, can_install() is asked again, as the offer may be gone.
        ActualizarInstalar();
    }));
}

// Counts in powers of 1000, unlike MenuDescargas::TextoTamano, which uses 1024. Negative input
// counts as 0.
std::string OpcionesInstalacion::FormatearEspacio(std::int64_t bytes) {
    if (bytes < 0) bytes = 0;
    char texto[32];
    // Rounds to the nearest KB: 850400 bytes give "850 KB".
    if (bytes < 1000 * 1000) {
        std::snprintf(texto, sizeof texto, "%lld KB", static_cast<long long>((bytes + 500) / 1000));
        return texto;
    }
    const bool gb = bytes >= 1000LL * 1000 * 1000;
    // Tenths, rounded, then the comma Spanish writes.
    const long long decimas = (bytes * 10 + (gb ? 500000000LL : 500000LL)) / (gb ? 1000000000LL : 1000000LL);
    // Integer tenths keep the text independent of the locale's decimal sign: 12345678 bytes give
    // 123 tenths, hence "12,3 MB".
    std::snprintf(texto, sizeof texto, "%lld,%lld %s", decimas / 10, decimas % 10, gb ? "GB" : "MB");
    return texto;
}
