#include "screens/meditation/menu_descarga.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "ui/curvas.h"
#include "ui/custom_tweens.h"

using platform::Vec2;

void MenuDescarga::Mostrar(std::function<void()> onComplete, std::function<void()> onCancelar) {
    onCompleteDescarga = std::move(onComplete);
    onCancelarDescarga = std::move(onCancelar);
    node().set_active(true);
    mostrandoDescargaCompleta = false;
    porcentajeDescargaAudio = 0;
    if (sliderProgreso) {
        sliderProgreso->node().set_active(true);
        sliderProgreso->set_value(0);
    }
    if (btnAceptar) btnAceptar->set_active(false);
    if (btnCancelar) btnCancelar->set_active(true);

    // A dialog opened again before its slide ended starts the slide over.
    CustomTweens::DetenerAnimacion(deslizamiento_);
    deslizamiento_ = {};
    if (platform::Node* card = popUpTransform) {
        deslizamiento_ = CustomTweens::AnimarVector2(
            Vec2{0, -1300}, Vec2{0, 0}, 0.3f,
            platform::guarded(card->watch(), [card](Vec2 p, bool) { card->rect.anchored_position = p; }), 0,
            &Curvas::EaseOutCubic);
    }
}

void MenuDescarga::ActualizarProgresoTotal(int pItemActual, int pTotalItems) {
    itemActual = pItemActual;
    totalItems = pTotalItems;
    if (textoProgreso)
        textoProgreso->content = "Descargando... " + std::to_string(itemActual) + "/" + std::to_string(totalItems);
    if (itemActual == totalItems && porcentajeDescargaAudio == 1.0f) MostrarDescargaCompleta();
}

void MenuDescarga::ActualizarProgresoAudio(float porcentaje) {
    if (textoPorcentajeDescargaAudio) textoPorcentajeDescargaAudio->content = FormatoN2(porcentaje * 100.0f) + " %";
    if (sliderProgreso) sliderProgreso->set_value(porcentaje);
    porcentajeDescargaAudio = porcentaje;
    // The last file's final report and the final count come in either order;
    // whichever is second completes the dialog.
    if (porcentaje == 1.0f && totalItems == itemActual) MostrarDescargaCompleta();
}

void MenuDescarga::MostrarDescargaCompleta() {
    if (mostrandoDescargaCompleta) return;
    mostrandoDescargaCompleta = true;
    if (sliderProgreso) sliderProgreso->node().set_active(false);
    if (btnCancelar) btnCancelar->set_active(false);
    if (btnAceptar) btnAceptar->set_active(true);
}

void MenuDescarga::OnBtnCancelar() {
    if (mostrandoDescargaCompleta) return;
    if (auto alCancelar = onCancelarDescarga) alCancelar();
    node().set_active(false);
}

void MenuDescarga::OnBtnAceptar() {
    // Run from a copy: the completion may open the dialog again, which
    // replaces the stored one while it runs.
    if (auto alTerminar = onCompleteDescarga) alTerminar();
    node().set_active(false);
}

std::string MenuDescarga::FormatoN2(double valor) {
    // Halves round away from zero. A float times 100 is exact in a double,
    // so no tie is made up by the multiplication.
    long long centesimas = std::llround(valor * 100.0);
    bool negativo = centesimas < 0;
    unsigned long long a = static_cast<unsigned long long>(std::llabs(centesimas));
    std::string entero = std::to_string(a / 100);
    // Spanish form: points between thousands, a decimal comma.
    for (int i = int(entero.size()) - 3; i > 0; i -= 3) entero.insert(std::size_t(i), ".");
    unsigned long long c = a % 100;
    std::string decimales = (c < 10 ? "0" : "") + std::to_string(c);
    return (negativo ? "-" : "") + entero + "," + decimales;
}
