#include "ui/mensaje_pop_up.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "ui/curvas.h"
#include "ui/custom_tweens.h"
#include "ui/util_ui.h"

using platform::Color;
using platform::Vec3;

void MensajePopUp::awake() { Preparar(); }

// Runs once, on the first activation: the fade always goes up to the
// background as the layout made it, and a dialog the layout left visible
// hides itself until someone shows it.
void MensajePopUp::Preparar() {
    if (preparado) return;
    preparado = true;
    Color c = fondoTransparente ? fondoTransparente->color : Color{0, 0, 0, 0};
    colorInicio = {c.r, c.g, c.b, 0};
    colorFinal = c;
    if (!mostrando) Ocultar();
}

void MensajePopUp::Mostrar(const std::string& textoTitulo, const std::string& textoDescripcion) {
    if (descripcion) descripcion->content = textoDescripcion;
    Mostrar(textoTitulo);
}

void MensajePopUp::Mostrar(const std::string& textoTitulo, const std::string& textoDescripcion, int plumas) {
    if (descripcion) descripcion->content = textoDescripcion;
    Mostrar(textoTitulo, plumas);
}

void MensajePopUp::Mostrar(const std::string& textoTitulo, int plumas) {
    if (numPlumas) numPlumas->content = std::to_string(plumas);
    Mostrar(textoTitulo);
}

void MensajePopUp::Mostrar(const std::string& textoTitulo) {
    if (titulo) titulo->content = textoTitulo;
    Mostrar();
}

void MensajePopUp::Mostrar() {
    mostrando = true;
    node().set_active(true);
    // Activation normally runs the set-up; a dialog made in this same frame
    // may not have been woken yet, and the fade needs its colours now.
    Preparar();

    // The tweens outlive the screen, so each step checks that its widget is
    // still there.
    if (platform::Image* fondo = fondoTransparente) {
        CustomTweens::AnimarColor(colorInicio, colorFinal, 0.25f,
                                  platform::guarded(fondo->watch(), [fondo](Color c, bool) { fondo->color = c; }));
    }
    if (platform::Node* panel = popUp) {
        ++creciendo;
        CustomTweens::AnimarVector3(Vec3{0, 0, 0}, Vec3{1, 1, 1}, 0.25f,
                                    platform::guarded(watch(),
                                                      [this, panel](Vec3 v, bool terminado) {
                                                          const float k = EscalaFinal();
                                                          panel->rect.local_scale = {v.x * k, v.y * k, v.z * k};
                                                          if (terminado) --creciendo;
                                                      }),
                                    0, &Curvas::EaseOutBack);
    }
}

float MensajePopUp::EscalaFinal() const {
    if (!popUp || margen <= 0) return 1;
    const float ancho = popUp->size().x;
    const float libre = UtilUI::ObtenerAnchoPantalla(1920) - 2 * margen;
    if (ancho <= 0 || libre >= ancho) return 1;
    return std::max(libre, ancho * 0.1f) / ancho;
}

void MensajePopUp::update() {
    if (!popUp || creciendo > 0) return;
    const float k = EscalaFinal();
    if (popUp->rect.local_scale == Vec3{k, k, k}) return;
    popUp->rect.local_scale = {k, k, k};
    platform::engine().request_redraw();
}

void MensajePopUp::Ocultar() { node().set_active(false); }
