#include "screens/account/controlador_registro_tutorial.h"

#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"
#include "state/datos_juego.h"

void ControladorRegistroTutorial::OnBtnSaltar() {
    platform::log("OnBtnSaltar");
    DatosJuego::setMostrarPrimeraVez(false);
    platform::engine().load_screen("MainMenu");
}
