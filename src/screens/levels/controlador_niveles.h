#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform {
class Image;
class ScrollView;
class Text;
}  // namespace platform

class MensajePopUp;
class NivelUI;

// The levels screen: the ladder of markers, numbered from 1, with the
// player's current level marked, and a pop-up with a level's reward and the
// player's progress. Opening it also refreshes the level table from the
// server.
class ControladorNiveles : public platform::Component {
public:
    // ---- set by the layout --------------------------------------------------
    MensajePopUp* mensaje = nullptr;
    platform::Text* txtNumPlumas = nullptr;
    platform::Image* candado = nullptr;
    // One per row of the level table, in table order.
    std::vector<NivelUI*> niveles;
    // The ladder's scroll view; it opens centred on the current level.
    platform::ScrollView* scroll = nullptr;

    // The level sync starts as soon as the screen is made.
    void awake() override;
    void start() override;

    // Skipped without any network. The answer's "data" list, read under the
    // answer caps, replaces the stored one only when every row converts; the
    // table is then rebuilt.
    // The answer needs no screen: it is taken even after the user has left.
    static void ObtenerDatosNiveles();
    static void OnGetNivelesComplete(const std::string& result);

    void ActualizarUINiveles();
    void OnBtnNivel(int indexNivel);
    void OnBtnRegresar();

    // Share of the experience needed, 0 to 100, that the pop-up of row
    // `indexNivel` shows: counted from zero against the next row's threshold
    // (the top row's own); full below the current level, empty above it.
    static float ProgresoNivel(int indexNivel);
    // "F0": rounded to a whole number, halves away from zero.
    static std::string FormatearEntero(float valor);

private:
    // Scrolls the ladder so that marker i sits in the middle of the view.
    void CentrarEn(int i);
};
