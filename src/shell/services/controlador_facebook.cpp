#include "shell/services/controlador_facebook.h"

#include "platform/log.h"

namespace {
bool g_inicializado = false;
}

bool ControladorFacebook::inicializado() { return g_inicializado; }

void ControladorFacebook::Inicializar() {
    if (g_inicializado) {
        platform::log("Facebook: activando la app");
        return;
    }
    g_inicializado = true;
    platform::log("Facebook: inicializado");
}
