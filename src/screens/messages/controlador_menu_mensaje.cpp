#include "screens/messages/controlador_menu_mensaje.h"

#include <functional>
#include <memory>
#include <utility>

#include "net/al_soltar.h"
#include "net/lista_sincronizada.h"
#include "net/mi_servicio_data.h"
#include "net/texto_utf8.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "screens/messages/esfera_energia.h"
#include "state/datos_juego.h"
#include "state/mensajes_angelicales.h"
#include "ui/custom_tweens.h"
#include "ui/mensaje_pop_up.h"

using platform::Color;

namespace {


void Mostrar(platform::Node* n, bool valor) {
    if (n) n->set_active(valor);
    platform::engine().request_redraw();
}

}  // namespace

// ---- the message sync ----------------------------------------------------------------

void ControladorMenuMensaje::awake() { ObtenerDataMensajes(); }

void ControladorMenuMensaje::ObtenerDataMensajes() {
    platform::System* sistema = platform::services().system;
    if (!sistema || !sistema->internet_reachable()) return;

    sincronizando = true;
    Mostrar(vistaLoader, true);
    auto w = watch();
    auto fin = std::make_shared<AlSoltar>([this, w] {
        if (w.alive()) PeticionTerminada();
    });
    // `fin` rides with the callback only to be let go together with it. The
    // list is stored even when the screen is gone by the time it arrives.
    MiServicioData::GET(MiServicioData::OBTENER_MENSAJES(), std::nullopt, [this, w, fin](std::string result) {
        if (w.alive()) PeticionTerminada();
        OnGetMensajesComplete(result);
    });
}

void ControladorMenuMensaje::PeticionTerminada() {
    if (!sincronizando) return;
    sincronizando = false;
    Mostrar(vistaLoader, false);
}

void ControladorMenuMensaje::OnGetMensajesComplete(const std::string& result) {
    // Not the whole answer: it can be large. Its size is enough to follow it.
    platform::log("Mensajes: " + std::to_string(result.size()) + " bytes");
    if (result == "ERROR") return;
    // Read once, under the caps for server lists; the stored text is written
    // from this parse.
    if (std::optional<platform::Json> lista = ListaSincronizada::LeerData(result, "mensajes"))
        MensajesAngelicales::ActualizarDataMensajes(*lista);
}

// ---- screen start ---------------------------------------------------------------------

void ControladorMenuMensaje::start() {
    if (textoPlumas) textoPlumas->content = std::to_string(DatosJuego::numPlumas());
    if (textoPrecio) textoPrecio->content = std::to_string(costoMensaje);

    if (tituloEsfera) {
        const std::string marca = "∆";
        const std::string numero = std::to_string(giros);
        std::string& t = tituloEsfera->content;
        for (std::size_t p = t.find(marca); p != std::string::npos; p = t.find(marca, p + numero.size()))
            t.replace(p, marca.size(), numero);
    }

    Mostrar(compraMensaje, true);
    if (esferaMensaje) Mostrar(&esferaMensaje->node(), false);
    Mostrar(vistaMensaje, false);
    // The sync started as the screen was made; its indicator stays up until
    // the request ends.
    if (!sincronizando) Mostrar(vistaLoader, false);

    if (DatosJuego::mensajeGratis()) {
        DatosJuego::setMensajeGratis(false);
        MostrarEsfera();
    }
}

void ControladorMenuMensaje::on_destroy() {
    if (tweenTexto.running()) CustomTweens::DetenerAnimacion(tweenTexto);
}

// ---- buying and winding ---------------------------------------------------------------

void ControladorMenuMensaje::OnBtnComprarMensaje() {
    const int plumas = DatosJuego::numPlumas();
    if (plumas < costoMensaje) {
        if (popUpNoPlumas) popUpNoPlumas->Mostrar();
        return;
    }
    DatosJuego::setNumPlumas(plumas - costoMensaje);
    if (textoPlumas) textoPlumas->content = std::to_string(DatosJuego::numPlumas());
    MostrarEsfera();
}

void ControladorMenuMensaje::MostrarEsfera() {
    Mostrar(compraMensaje, false);
    if (!esferaMensaje) return;
    Mostrar(&esferaMensaje->node(), true);
    esferaMensaje->Mostrar();
}

// ---- the message ------------------------------------------------------------------------

void ControladorMenuMensaje::MostrarMensaje() {
    if (esferaMensaje) Mostrar(&esferaMensaje->node(), false);
    Mostrar(vistaMensaje, true);
    const std::string texto = MensajesAngelicales::ObtenerMensajeAngelical();
    if (!mensaje) return;
    mensaje->content = texto;

    const bool corto = LongitudUtf16(texto) < kLargoSinScroll;
    mensaje->halign = platform::HAlign::Left;
    mensaje->valign = corto ? platform::VAlign::Middle : platform::VAlign::Top;
    if (scrollView) {
        scrollView->vertical = !corto;
        if (platform::Node* contenido = scrollView->content) {
            contenido->rect.size_delta.y = corto ? kAltoCorto : kAltoLargo;
            // Back to the top even when the last message was scrolled and
            // this one has nothing to scroll.
            contenido->rect.anchored_position.y = 0;
        }
        scrollView->set_normalized_position({0, 1});
    }

    if (tweenTexto.running()) CustomTweens::DetenerAnimacion(tweenTexto);
    mensaje->color = Color{1, 1, 1, 0};
    platform::Text* t = mensaje;
    auto w = watch();
    tweenTexto = CustomTweens::AnimarColor(
        Color{1, 1, 1, 0}, Color{1, 1, 1, 1}, 1,
        [t, w](Color c, bool) {
            if (!w.alive()) return;
            t->color = c;
            platform::engine().request_redraw();
        },
        0.2f, Curvas::EaseOutQuad);
}

void ControladorMenuMensaje::OnBtnCerrar() {
    Mostrar(compraMensaje, true);
    Mostrar(vistaMensaje, false);
}

void ControladorMenuMensaje::OnBtnRegresar() { platform::engine().load_screen("MainMenu"); }
