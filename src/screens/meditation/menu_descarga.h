#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class Slider;
class Text;
}  // namespace platform

// The modal dialog shown while a theme's audio downloads: how many files are
// done out of how many, and a bar with the percentage of the file under way.
// Once everything has arrived the bar and the cancel button give way to the
// accept button. A failed download is closed by the meditation panel.
class MenuDescarga : public platform::Component {
public:
    // Set by the layout.
    platform::Node* btnAceptar = nullptr;
    // Shown while downloading; gives the download up.
    platform::Node* btnCancelar = nullptr;
    // The card that slides up into place.
    platform::Node* popUpTransform = nullptr;
    platform::Text* textoProgreso = nullptr;
    platform::Text* textoPorcentajeDescargaAudio = nullptr;
    platform::Slider* sliderProgreso = nullptr;

    std::function<void()> onCompleteDescarga;
    std::function<void()> onCancelarDescarga;
    // From the last overall report; kept from the previous download until
    // the first report of a new one.
    int totalItems = 0;
    int itemActual = 0;
    float porcentajeDescargaAudio = 0;
    bool mostrandoDescargaCompleta = false;

    // Opens in the downloading state; onComplete runs when the user accepts,
    // onCancelar when the user gives the download up.
    void Mostrar(std::function<void()> onComplete = nullptr, std::function<void()> onCancelar = nullptr);
    // File itemActual (from 0) of totalItems starts, or (n, n): all stored.
    void ActualizarProgresoTotal(int itemActual, int totalItems);
    // Progress of the file under way, 0 to 1; ends with exactly 1.
    void ActualizarProgresoAudio(float porcentaje);
    void MostrarDescargaCompleta();
    void OnBtnAceptar();
    // Runs the cancel callback and closes.
    void OnBtnCancelar();

    // The number format of the percentage: two decimals, '.' before them and
    // ',' between thousands ("50.00", "1,234.50").
    static std::string FormatoN2(double valor);

private:
    platform::RoutineHandle deslizamiento_;
};
