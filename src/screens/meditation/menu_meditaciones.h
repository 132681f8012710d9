#pragma once

#include <string>
#include <vector>

#include "catalogue/fallo_descarga.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {
class Button;
class Image;
class Node;
class Text;
}  // namespace platform
class ControladorMeditaciones;
class Meditacion;
class MeditacionUI;
class MenuDescarga;
class TemaMeditacion;

// The second panel of the meditations screen: the open theme with its row of
// numbered meditations, the detail of the selected one and the action that
// downloads the theme's audio or starts the meditation.
class MenuMeditaciones : public platform::Component {
public:
    // Outlives the screen: the meditation whose detail is shown.
    static inline Meditacion* meditacionSeleccionada = nullptr;

    // Set by the layout.
    ControladorMeditaciones* controlador = nullptr;
    // The registered template of one item (carrying a MeditacionUI) and the
    // size that template gives it; its width is the cell width.
    std::string plantillaMeditacion;
    platform::Vec2 tamPlantillaMeditacion{};
    platform::Node* contenedorMeditaciones = nullptr;
    platform::Text* titulo = nullptr;
    platform::Text* descripcion = nullptr;
    platform::Image* fondo = nullptr;
    platform::Button* btnEmpezar = nullptr;
    platform::Text* txtBtnEmpezar = nullptr;
    platform::Text* tituloMeditacion = nullptr;
    platform::Text* descripcionMeditacion = nullptr;
    MenuDescarga* vistaDescarga = nullptr;

    std::vector<MeditacionUI*> meditacionesUI;
    float anchoCelda = 0;
    TemaMeditacion* tema = nullptr;

    void awake() override;
    void update() override;

    void SetearDatos(TemaMeditacion* pTema);
    void LimpiarContenido();
    void CrearListaMeditaciones(std::vector<Meditacion>& meditaciones);
    void ActualizarMeditacionesUI();
    void ActualizarDisponibilidad();
    void MostrarDetalleMeditacion(Meditacion* pMeditacion);
    void OnBtnEmpezar();
    void OnBtnRegresar();
    void OnErrorDescarga(FalloDescarga fallo);
    // The user gave the download up in its dialog.
    void OnCancelarDescarga();

    // The meditation right after the last completed one, if it is open;
    // otherwise the first.
    static int IndiceAOfrecer(std::vector<Meditacion>& m);

private:
    void SeguirRegistros();
    // A cached file of the theme would not open and was removed.
    void AvisarAudioDanado();
    void MostrarBoton(bool visible);
    void ActualizarTextoBoton();
};
