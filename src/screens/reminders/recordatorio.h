#pragma once

#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/time_picker.h"

namespace platform {
class Node;
class Text;
class Toggle;
}  // namespace platform
class SliderOpciones;

// The daily reminder's settings: the switch takes effect at once; the
// weekdays and the time are stored, and the reminders scheduled, on save.
class Recordatorio : public platform::Component {
public:
    // Set by the layout.
    SliderOpciones* sliderRecordatorio = nullptr;
    platform::Node* horaRecordatorioView = nullptr;
    platform::Node* diasRecordatorioView = nullptr;
    platform::Text* textoHora = nullptr;
    // Monday first, as on screen; Sunday last.
    std::array<platform::Toggle*, 7> diasSemana{};
    // Optional: a line that says the save went through, then fades.
    platform::Text* confirmacion = nullptr;

    void start() override;

    void OnBtnGuardar();
    void OnBtnSetearHora(platform::Node& btn);

    // The time being edited; only its hour and minute matter.
    const platform::DateTime& hora() const { return horaRecordatorio; }
    // The node's rectangle on the screen, in pixels from the top-left.
    static platform::ScreenRect GetScreenRect(const platform::Node& objeto);

private:
    void OnActivarRecordatorio(bool activo);
    void SetearDiasGuardados();
    void MostrarHora();
    void MostrarFilas(bool activo);
    void Confirmar(const std::string& texto);
    void QuitarConfirmacion();

    platform::DateTime horaRecordatorio{1970, 1, 1, 0, 0, 0};
    platform::RoutineHandle desvanecer;
};
