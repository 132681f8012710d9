#include "shell/services/controlador_notificaciones.h"

#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"

namespace {
ControladorNotificaciones* g_instancia = nullptr;
platform::Watch g_vivo;
}  // namespace

ControladorNotificaciones* ControladorNotificaciones::instancia() { return g_vivo.alive() ? g_instancia : nullptr; }

void ControladorNotificaciones::Init() {
    if (instancia()) return;
    platform::log("Creando Notificaciones");
    platform::Node* n = platform::engine().create_object("ControladorNotificaciones");
    platform::engine().keep_across_loads(n);
    g_instancia = &n->add<ControladorNotificaciones>();
    g_vivo = g_instancia->watch();
}
