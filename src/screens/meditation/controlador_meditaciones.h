#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class Group;
class Image;
class Text;
}  // namespace platform

class MenuTemasMeditacion;
class MenuMeditaciones;
class ReproductorMeditacion;
class MensajePopUp;

// The meditations screen: the theme list, the meditation list and the
// player side by side, slid in and out horizontally, plus the two reward
// pop-ups that may follow a finished meditation. The panels call it to move
// on; it syncs the theme list with the server when the screen opens.
class ControladorMeditaciones : public platform::Component {
public:
    // ---- set by the layout --------------------------------------------------
    MenuTemasMeditacion* menuTemasMeditacion = nullptr;
    MenuMeditaciones* menuMeditaciones = nullptr;
    ReproductorMeditacion* reproductor = nullptr;
    // Up while the theme request is out.
    platform::Node* loader = nullptr;
    // The meditation list reports a failed download with it.
    MensajePopUp* mensajeErrorInternet = nullptr;

    // Level-up pop-up: the whole window, its card, the card's group, the
    // title (a template with "∆" where the level goes), the feathers paid
    // and the dimmed background.
    platform::Node* ventanaMensaje = nullptr;
    platform::Node* popUp = nullptr;
    platform::Group* popUpGroup = nullptr;
    platform::Text* tituloPopUp = nullptr;
    platform::Text* txtCantidadPlumas = nullptr;
    // The experience the meditation just earned, on both reward cards.
    platform::Text* txtExperienciaLevelUp = nullptr;
    platform::Text* txtExperienciaDiaria = nullptr;
    int experienciaGanada = 0;
    platform::Image* fondoMensaje = nullptr;

    // Daily-reward pop-up; its content is all layout.
    platform::Node* ventanaRecompensaDiaria = nullptr;
    platform::Node* popUpRecompensaDiaria = nullptr;
    platform::Group* recompensaDiariaGroup = nullptr;
    platform::Image* fondoRecompenza = nullptr;

    // ---- state ----------------------------------------------------------------
    // Canvas width in layout units, measured when the screen starts.
    float anchoCanvas = 0;
    // Runs when the level-up pop-up is closed; may be empty.
    std::function<void()> onCompleteLevelUp;

    void start() override;

    // Theme sync: skipped without any network; otherwise `loader` goes up
    // until the answer comes or the request ends without one.
    void ObtenerDataMeditaciones();
    void OnGetTemasComplete(const std::string& result);
    // Takes the answer's list into the catalogue and the store; true when it
    // was taken. Static: it runs after the screen has gone as well.
    static bool GuardarTemas(const std::string& result);

    // Called by the panels.
    void MostrarMeditaciones();
    void MostrarReproductor();
    void OnBtnMeditacionesRegresar();
    void OnBtnReproductorRegresar();

    void MostrarPopUpLevelUp(std::function<void()> onComplete = nullptr);
    void OcultarPopUpLevelUp();
    void MostrarPopUpRecompensaDiaria();
    // "+100 de experiencia"; empty for none.
    static std::string TextoExperiencia(int experiencia);

    void IrAlMensajeAngelical();
    void OnBtnTemasRegresar();
    // The timer, a sitting without a guide.
    void OnBtnTemporizador();

    // 0.25 s slides of a panel's anchored position: out to the left, out to
    // the right (both hide the panel at the end) and into view (shows it
    // first). A slide sent to a panel that is still moving replaces the
    // one under way.
    void MoverPosIzq(platform::Node& rect, std::function<void()> onComplete = nullptr);
    void MoverPosDer(platform::Node& rect, std::function<void()> onComplete = nullptr);
    void MoverPosCentro(platform::Node& rect, std::function<void()> onComplete = nullptr);

private:
    void Deslizar(platform::Node& rect, float x, bool ocultarAlFinal, std::function<void()> onComplete);
    // The three entrance animations shared by both pop-ups.
    void AnimarEntrada(platform::Node& tarjeta, platform::Group* grupo, platform::Image* fondo,
                       platform::RoutineHandle (&tweens)[3]);
    // Called when the request service lets go of the theme answer's callback.
    void PeticionTerminada(int peticion);
    static void SetInteractable(platform::Component* panel, bool valor);

    // The level-up title as laid out, kept before it is first filled in.
    std::optional<std::string> plantillaTitulo;
    std::map<platform::Node*, platform::RoutineHandle> deslizamientos;
    platform::RoutineHandle tweensLevelUp[3];
    platform::RoutineHandle tweensRecompensa[3];
    // Numbers the theme requests, so only the latest one's end counts.
    int peticionTemas = 0;
    bool respuestaTemas = false;
};
