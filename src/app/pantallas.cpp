/*
 * Ties each screen name to the function that builds it, so that loading a screen by name finds its
 * builder. Both the desktop and the web entry points call it once, just before they load the first
 * screen; a name must be registered here before anything loads it.
 */
#include "app/pantallas.h"

#include "platform/engine/engine.h"
#include "screens/account/layout_registro_tutorial.h"
#include "screens/journal/layout_diario.h"
#include "screens/levels/layout_niveles.h"
#include "screens/meditation/layout_menu_meditaciones.h"
#include "screens/meditation/layout_panel_temas.h"
#include "screens/messages/layout_mensaje_angelical.h"
#include "screens/options/layout_menu_opciones.h"
#include "screens/timer/layout_temporizador.h"
#include "shell/audio_background.h"
#include "shell/layout_main_menu.h"
#include "shell/layout_splash.h"

void RegistrarPantallas(platform::Engine& engine) {
    engine.register_template(kPlantillaAudioBackground, ConstruirAudioBackground);
    // Registered through the same constant that both entry points pass to load_screen, so the two
    // names cannot drift apart.
    engine.register_screen(kPantallaInicial, ConstruirSplash);
    engine.register_screen("RegistroTutorial", ConstruirRegistroTutorial);
    engine.register_screen("MainMenu", ConstruirMainMenu);
    engine.register_screen("Diario", ConstruirDiario);
    RegistrarPlantillasMeditacion(engine);
    engine.register_screen("MenuMeditaciones", ConstruirMenuMeditaciones);
    engine.register_screen("MensajeAngelical", ConstruirMensajeAngelical);
    engine.register_screen("Niveles", ConstruirNiveles);
    engine.register_screen("MenuOpciones", ConstruirMenuOpciones);
    engine.register_screen("Temporizador", ConstruirTemporizador);
}
