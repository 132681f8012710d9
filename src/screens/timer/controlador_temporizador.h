#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/engine/component.h"
#include "platform/media_session.h"
#include "screens/timer/sesion_temporizador.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform
class MensajePopUp;
class ScrollInfinito;

// The timer screen ("Temporizador"): a sitting without a guide. Before it
// starts the user picks its length on a wheel (or no end), silence or a
// soft ambient loop, and bells in the middle; a bell opens it, the chosen
// ones mark it, another closes it. The time is the clock's, not the
// frames', so it keeps going with the window hidden. A finished sitting
// earns what a meditation heard again earns, and shows in the system's
// media controls while it runs.
class ControladorTemporizador : public platform::Component {
public:
    static constexpr const char* kTitulo = "Temporizador";
    // Under this, a stopped sitting is not kept anywhere.
    static constexpr int kSegundosMinimosSesion = 60;
    // Records a sitting in the practice journal (DiarioPractica), ended now.
    static void RegistrarEnDiario(const std::string& titulo, int segundos);
    // Told of every sitting that ends (at its bell, or stopped) after at
    // least kSegundosMinimosSesion, with the seconds actually sat (pauses
    // left out); also when the screen goes while one runs. The journal by
    // default.
    static inline std::function<void(const std::string& titulo, int segundos)> alTerminarSesion = &RegistrarEnDiario;

    // ---- set by the layout ---------------------------------------------------
    platform::Node* panelAjustes = nullptr;
    platform::Node* panelSesion = nullptr;
    // The length in minutes, 5 to 60; hidden, with `txtSinLimite` in its
    // place, when the sitting has no end.
    ScrollInfinito* ruedaMinutos = nullptr;
    platform::Node* nodoRueda = nullptr;
    platform::Node* txtSinLimite = nullptr;
    // The pills of each choice, in the order of their values: with an end
    // and without; silence and ambient; no bells, then kIntervalos.
    std::vector<platform::Image*> botonesDuracion;
    std::vector<platform::Image*> botonesSonido;
    std::vector<platform::Image*> botonesIntervalo;
    // "Ganarás 30 de experiencia".
    platform::Text* txtExperiencia = nullptr;
    // While it runs: the time left (or sat, with no end), what it is, and
    // the pause button's label; the bar of the time sat.
    platform::Text* txtTiempo = nullptr;
    platform::Text* txtEstado = nullptr;
    platform::Text* txtDetalle = nullptr;
    platform::Text* txtPausa = nullptr;
    platform::Image* barraProgreso = nullptr;
    platform::Node* nodoBarra = nullptr;
    // The summary when it ends.
    MensajePopUp* popUpFin = nullptr;

    // ---- the choices, kept between runs ---------------------------------------
    static AjustesTemporizador AjustesGuardados();
    static void GuardarAjustes(const AjustesTemporizador& a);
    // What a sitting with these settings earns when it is completed: a
    // timed one at its end bell, one with no end once stopped after
    // kMinutosMinimos.
    static int ExperienciaDeSesion(const AjustesTemporizador& a);
    // What the screen says of it before starting.
    static std::string TextoExperiencia(const AjustesTemporizador& a);
    // "1 minuto", "10 minutos".
    static std::string TextoMinutos(int m);

    void start() override;
    void update() override;
    void on_destroy() override;
    bool animating() const override;
    // The clock shows whole seconds; a few frames a second keep it even.
    float frame_rate() const override { return 4; }

    const AjustesTemporizador& Ajustes() const { return ajustes; }
    const SesionTemporizador* Sesion() const { return sesion ? &*sesion : nullptr; }

    void OnElegirDuracion(bool abierto);
    void OnElegirSonido(bool ambiente);
    // 0: no bells in the middle.
    void OnElegirIntervalo(int minutos);
    void OnBtnEmpezar();
    void OnBtnPausa();
    void OnBtnTerminar();
    // While it runs, the back key ends the sitting first; else it leaves.
    void OnBtnRegresar();
    // What the media controls ask (controlador_temporizador_medios.cpp).
    void OnOrdenSesion(const platform::MediaSession::Request& orden);

private:
    double Ahora() const;
    void Mostrar();
    void MostrarTiempo();
    void Campana();
    // The sitting is over: its sounds stop, the music comes back, it is
    // told to whoever keeps the practice, and, completed, rewarded.
    void Finalizar(bool completa);
    void Publicar();
    void CerrarSesionMedios();
    void Pintar(const std::vector<platform::Image*>& botones, int elegido);

    AjustesTemporizador ajustes;
    std::optional<SesionTemporizador> sesion;
    std::unique_ptr<platform::AudioSource> campana;
    std::unique_ptr<platform::AudioSource> ambiente;
    std::string ultimoTiempo;
    bool publicado = false;
};
