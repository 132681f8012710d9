#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/sprite.h"

namespace platform {
class Armature;
class Image;
class Text;
struct AnimationEvent;
}  // namespace platform

class MensajePopUp;

// The hub: shows the level, its progress and the feathers as they stand when
// the screen opens, switches the music on and off, lets the angel look up
// when tapped, and leads to the four sections.
class ControladorMainMenu : public platform::Component {
public:
    // Set by the layout.
    platform::Armature* angelAnimation = nullptr;
    platform::Text* cantPlumas = nullptr;
    platform::Text* txtNivel = nullptr;
    // A bar filled from the left by its fill amount, 0 to 1.
    platform::Image* progresoNivel = nullptr;
    platform::Image* audio = nullptr;
    platform::Sprite audioOn;
    platform::Sprite audioOff;
    // Tells the user when progress was reset or cannot be saved (AvisoAlmacen).
    MensajePopUp* mensajeAlmacen = nullptr;

    void start() override;

    void OnBtnMeditaciones();
    void OnBtnMsjAngelical();
    void OnBtnNivel();
    void OnBtnOpciones();
    void OnBtnAudio();
    // The practice journal.
    void OnBtnDiario();
    void OnBtnAngel();
    void OnAnimationComplete(const std::string& type, const platform::AnimationEvent& eventObject);

private:
    void ActualizarIconoAudio();
};
