#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {
class Node;
class Image;
class Text;
}  // namespace platform

// The modal message dialog: a dimming full-screen background that fades in
// and a panel that springs up in front of it. Its buttons are wired by each
// screen's layout; the dialog only shows the texts and hides on request.
class MensajePopUp : public platform::Component {
public:
    // Set by the layout. The texts may be missing; the two others may not.
    platform::Node* popUp = nullptr;
    platform::Image* fondoTransparente = nullptr;
    platform::Text* titulo = nullptr;
    platform::Text* descripcion = nullptr;
    platform::Text* numPlumas = nullptr;
    // Layout units kept between the panel and the sides of the screen; a
    // screen too narrow for that shrinks the panel evenly. 0: never shrinks.
    float margen = 0;

    void Mostrar(const std::string& textoTitulo, const std::string& textoDescripcion);
    void Mostrar(const std::string& textoTitulo, const std::string& textoDescripcion, int plumas);
    void Mostrar(const std::string& textoTitulo, int plumas);
    void Mostrar(const std::string& textoTitulo);
    // Shows the dialog with the texts it already has.
    void Mostrar();
    // Hides at once; a show animation still running goes on unseen.
    void Ocultar();

    void awake() override;
    // Keeps the panel fitted when the screen's shape changes.
    void update() override;

    // The panel's full scale on the current screen: 1 unless it is too wide
    // for its margins.
    float EscalaFinal() const;

private:
    void Preparar();

    platform::Color colorInicio{0, 0, 0, 0};
    platform::Color colorFinal{0, 0, 0, 0};
    bool mostrando = false;
    bool preparado = false;
    // Show animations still running; they set the scale themselves.
    int creciendo = 0;
};
