/*
 * Runs the meditation timer's screen, from choosing the settings to the closing message. `ajustes`
 * holds the choices and the optional `sesion` the sitting made from them; Mostrar rebuilds the
 * screen from both, so handlers change the state first and then call it. OnBtnEmpezar creates the
 * session, update() advances it on each frame, and Finalizar closes it, whether the last bell rang
 * or the user stopped it. Finalizar expects a session that has already ended.
 */
#include "screens/timer/controlador_temporizador.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"
#include "shell/audio_background.h"
#include "state/datos_juego.h"
#include "state/diario_practica.h"
#include "state/experiencia.h"
#include "ui/estilo.h"
#include "ui/mensaje_pop_up.h"
#include "ui/scroll_infinito.h"
#include "ui/util_ui.h"

namespace {

// The choices are stored under these names; renaming one makes the saved choice fall back to its
// default.
constexpr const char* kClaveMinutos = "VLA_TemporizadorMinutos";
constexpr const char* kClaveSinLimite = "VLA_TemporizadorSinLimite";
constexpr const char* kClaveAmbiente = "VLA_TemporizadorAmbiente";
constexpr const char* kClaveIntervalo = "VLA_TemporizadorIntervalo";
// The reminders' chime is the bell; the ambient is rendered for the timer.
constexpr const char* kClipCampana = "audio/notification_alert.ogg";
constexpr const char* kClipAmbiente = "audio/ambiente_temporizador.ogg";

const platform::Color kPildora = platform::Color::rgb(0xFFFFFF, 0.12f);

bool IntervaloOfrecido(int m) {
    return std::find(std::begin(SesionTemporizador::kIntervalos), std::end(SesionTemporizador::kIntervalos), m) !=
           std::end(SesionTemporizador::kIntervalos);
}

}  // namespace

// ---- the choices ---------------------------------------------------------------

AjustesTemporizador ControladorTemporizador::AjustesGuardados() {
    platform::PreferenceStore& p = platform::preferences();
    AjustesTemporizador a;
    // The clamp also keeps the wheel valid: start() subtracts the minimum from this value to get a
    // row index, which must not be negative.
    a.minutos = std::clamp(p.get_int(kClaveMinutos, a.minutos), SesionTemporizador::kMinutosMinimos,
                           SesionTemporizador::kMinutosMaximos);
    a.abierto = p.get_int(kClaveSinLimite, 0) == 1;
    a.ambiente = p.get_int(kClaveAmbiente, 0) == 1;
    const int intervalo = p.get_int(kClaveIntervalo, 0);
    // A stored interval that is no longer offered becomes 0, which means no bells in between.
    a.intervalo = IntervaloOfrecido(intervalo) ? intervalo : 0;
    return a;
}

void ControladorTemporizador::GuardarAjustes(const AjustesTemporizador& a) {
    platform::PreferenceStore& p = platform::preferences();
    p.set_int(kClaveMinutos, a.minutos);
    p.set_int(kClaveSinLimite, a.abierto ? 1 : 0);
    p.set_int(kClaveAmbiente, a.ambiente ? 1 : 0);
    p.set_int(kClaveIntervalo, a.intervalo);
    p.save();
}

void ControladorTemporizador::RegistrarEnDiario(const std::string& titulo, int segundos) {
    platform::Clock* reloj = platform::services().clock;
    // The diary needs the calendar date, so this uses now() and not the steady time that measures
    // the session. Without a clock, a default DateTime is passed.
    DiarioPractica::RegistrarSesion(titulo, segundos, reloj ? reloj->now() : platform::DateTime{});
}

std::string ControladorTemporizador::TextoMinutos(int m) {
    return std::to_string(m) + (m == 1 ? " minuto" : " minutos");
}

int ControladorTemporizador::ExperienciaDeSesion(const AjustesTemporizador&) {
    // A meditation's experience does not grow with its length, and a
    // sitting has nothing to complete for the first time: it earns what a
    // meditation heard again earns, however long it lasts.
    return Experiencia::kRepeticion;
}

std::string ControladorTemporizador::TextoExperiencia(const AjustesTemporizador& a) {
    const std::string base = "Ganarás " + std::to_string(ExperienciaDeSesion(a)) + " de experiencia";
    // Only the open sitting has a condition to announce; it is the same minimum OnBtnTerminar
    // checks. A timed one earns its experience by reaching the final bell.
    if (!a.abierto) return base;
    return base + " si meditas " + std::to_string(SesionTemporizador::kMinutosMinimos) + " minutos o más";
}

// ---- the screen -------------------------------------------------------------------

double ControladorTemporizador::Ahora() const { return platform::services().clock->steady_seconds(); }

void ControladorTemporizador::start() {
    ajustes = AjustesGuardados();
    // Before the wheel's own start, which makes its rows from this.
    if (ruedaMinutos) ruedaMinutos->indiceInicial = ajustes.minutos - SesionTemporizador::kMinutosMinimos;
    // Without an audio factory both sounds stay null and the timer runs silently; each use checks
    // for that.
    if (platform::AudioSourceFactory* fabrica = platform::services().audio) {
        campana = fabrica->create();
        campana->load(kClipCampana);
        campana->set_loop(false);
        ambiente = fabrica->create();
        ambiente->load(kClipAmbiente);
    }
    Mostrar();
}

// False while paused or finished, when the time on the screen stands still.
bool ControladorTemporizador::animating() const { return sesion && sesion->Corriendo() && active_and_enabled(); }

void ControladorTemporizador::update() {
    if (!sesion || !sesion->Corriendo()) return;
    // One call can return several bells, since more than one may have come due since the last
    // frame. The final one ends the loop and the method: Finalizar has already refreshed the
    // screen and closed the media session, so Publicar must not follow.
    for (SesionTemporizador::Campana c : sesion->Avanzar(Ahora())) {
        Campana();
        if (c == SesionTemporizador::Campana::Final) {
            Finalizar(true);
            return;
        }
    }
    MostrarTiempo();
    Publicar();
}

void ControladorTemporizador::Pintar(const std::vector<platform::Image*>& botones, int elegido) {
    // `elegido` is a position in `botones`; the other buttons get the faint pill colour.
    for (int i = 0; i < int(botones.size()); ++i)
        if (botones[i]) botones[i]->color = i == elegido ? estilo::kBoton : kPildora;
}

void ControladorTemporizador::Mostrar() {
    // A paused session still counts as under way, so its panel stays. With no session, or a
    // finished one, the settings panel returns.
    const bool enCurso = sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada;
    if (panelAjustes) panelAjustes->set_active(!enCurso);
    if (panelSesion) panelSesion->set_active(enCurso);

    Pintar(botonesDuracion, ajustes.abierto ? 1 : 0);
    Pintar(botonesSonido, ajustes.ambiente ? 1 : 0);
    // Button 0 is "no interval" and button i + 1 stands for kIntervalos[i], so the button list
    // must keep that order.
    int intervalo = 0;
    for (int i = 0; i < int(std::size(SesionTemporizador::kIntervalos)); ++i)
        if (SesionTemporizador::kIntervalos[i] == ajustes.intervalo) intervalo = i + 1;
    Pintar(botonesIntervalo, intervalo);
    if (nodoRueda) nodoRueda->set_active(!ajustes.abierto);
    if (txtSinLimite) txtSinLimite->set_active(ajustes.abierto);
    if (txtExperiencia) txtExperiencia->content = TextoExperiencia(ajustes);

    if (enCurso) {
        const AjustesTemporizador& a = sesion->Ajustes();
        if (txtPausa) txtPausa->content = sesion->Corriendo() ? "Pausar" : "Continuar";
        if (txtEstado)
            txtEstado->content = !sesion->Corriendo() ? "En pausa" : a.abierto ? "Llevas meditando" : "Tiempo restante";
        if (txtDetalle) {
            std::string d = a.abierto ? "Sin límite de tiempo" : TextoMinutos(a.minutos);
            d += a.ambiente ? " · Sonido ambiente" : " · En silencio";
            if (a.intervalo > 0) d += "\nCampana cada " + TextoMinutos(a.intervalo);
            txtDetalle->content = d;
        }
        if (nodoBarra) nodoBarra->set_active(!a.abierto);
        // Forgetting the last text makes MostrarTiempo write it again even if the second has not
        // changed.
        ultimoTiempo.clear();
        MostrarTiempo();
    }
    platform::engine().request_redraw();
}

void ControladorTemporizador::MostrarTiempo() {
    if (!sesion) return;
    const double ahora = Ahora();
    // Whole seconds: the time left rounds up, so it reads 10:00 at the
    // start and 00:00 only at the bell; the time sat rounds down.
    const double segundos = sesion->Ajustes().abierto ? std::floor(sesion->Transcurrido(ahora))
                                                      : std::ceil(sesion->Restante(ahora));
    std::string texto = UtilUI::FormatearTiempo(float(segundos));
    // The check avoids dividing by zero when there is no duration. After 150 s of 600 the bar is
    // at 0.25. It is set before the early return below, so it moves on within a second, while the
    // text changes only once per second.
    if (barraProgreso && sesion->Duracion() > 0)
        barraProgreso->fill_amount = float(sesion->Transcurrido(ahora) / sesion->Duracion());
    if (texto == ultimoTiempo) return;
    ultimoTiempo = texto;
    if (txtTiempo) txtTiempo->content = texto;
    platform::engine().request_redraw();
}

void ControladorTemporizador::Campana() {
    platform::log("Temporizador: campana");
    if (campana) campana->play();
}

void ControladorTemporizador::OnElegirDuracion(bool abierto) {
    // The choices are locked while a session is under way, here and in the two handlers below.
    // They live only in memory until OnBtnEmpezar saves them.
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) return;
    ajustes.abierto = abierto;
    Mostrar();
}

void ControladorTemporizador::OnElegirSonido(bool conAmbiente) {
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) return;
    ajustes.ambiente = conAmbiente;
    Mostrar();
}

void ControladorTemporizador::OnElegirIntervalo(int minutos) {
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) return;
    ajustes.intervalo = IntervaloOfrecido(minutos) ? minutos : 0;
    Mostrar();
}

void ControladorTemporizador::OnBtnEmpezar() {
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) return;
    // Row 0 of the wheel is the minimum number of minutes. A wheel without rows has no valid
    // index, so the loaded minutes are kept.
    if (ruedaMinutos && !ruedaMinutos->nombreElementos.empty())
        ajustes.minutos = SesionTemporizador::kMinutosMinimos + ruedaMinutos->indiceActual;
    GuardarAjustes(ajustes);
    // Replaces an earlier, finished session; the guard above keeps a second tap from restarting
    // one under way.
    sesion.emplace(ajustes);
    sesion->Empezar(Ahora());
    platform::log("Temporizador: empieza");
    // At the player's level, as the meditations play.
    const float volumen = DatosJuego::volumenReproductor();
    // The volume is set before the opening bell so that it already rings at the chosen level.
    if (campana) campana->set_volume(volumen);
    if (ambiente) ambiente->set_volume(volumen);
    Campana();
    if (ambiente && ajustes.ambiente) ambiente->play();
    // The menus' music would cover the silence.
    AudioBackground::Pause(true);
    if (platform::MediaSession* medios = platform::services().media_session)
        medios->set_handler(platform::guarded(
            watch(), [this](const platform::MediaSession::Request& orden) { OnOrdenSesion(orden); }));
    publicado = true;
    Mostrar();
    Publicar();
}

void ControladorTemporizador::OnBtnPausa() {
    if (!sesion) return;
    if (sesion->Corriendo()) {
        sesion->Pausar(Ahora());
        if (ambiente) ambiente->pause();
    } else if (sesion->EstadoActual() == SesionTemporizador::Estado::Pausada) {
        sesion->Seguir(Ahora());
        // The ambient sound resumes only if this session chose it; otherwise it was never started.
        if (ambiente && sesion->Ajustes().ambiente) ambiente->unpause();
    } else {
        return;
    }
    Mostrar();
    Publicar();
}

void ControladorTemporizador::OnBtnTerminar() {
    if (!sesion || sesion->EstadoActual() == SesionTemporizador::Estado::Lista ||
        sesion->EstadoActual() == SesionTemporizador::Estado::Terminada)
        return;
    // Its time may be up already, with no frame yet to say so.
    update();
    // If update() has just reached the final bell, Finalizar has already run; going on would count
    // the session and its experience twice.
    if (sesion->EstadoActual() == SesionTemporizador::Estado::Terminada) return;
    sesion->Detener(Ahora());
    // Stopping by hand can complete only an open sitting, and only once the minimum is reached,
    // compared in seconds. A timed session stopped early does not earn experience.
    const bool completa = sesion->Ajustes().abierto &&
                          sesion->SegundosSentados() >= SesionTemporizador::kMinutosMinimos * 60;
    Finalizar(completa);
}

void ControladorTemporizador::OnBtnRegresar() {
    // During a session, going back ends it and stays here to show the result. Going back again
    // then leaves the screen.
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) {
        OnBtnTerminar();
        return;
    }
    platform::engine().load_screen("MenuMeditaciones");
}

void ControladorTemporizador::Finalizar(bool completa) {
    if (ambiente) ambiente->stop();
    AudioBackground::UnPause(true);
    CerrarSesionMedios();
    // Must come after the session has ended, by its final bell or by Detener, so that the seconds
    // sat are final.
    const int segundos = sesion->SegundosSentados();
    platform::log("Temporizador: termina tras " + std::to_string(segundos) + " s");
    // Sittings below kSegundosMinimosSesion are not reported, though the message still appears.
    if (segundos >= kSegundosMinimosSesion && alTerminarSesion) alTerminarSesion(kTitulo, segundos);

    // Whole minutes, rounded down: 59 s reads as less than a minute and 119 s as "1 minuto".
    const int minutos = segundos / 60;
    std::string texto = minutos == 0 ? "Has meditado menos de un minuto." : "Has meditado " + TextoMinutos(minutos) + ".";
    texto += "\n";
    if (completa) {
        const int experiencia = ExperienciaDeSesion(sesion->Ajustes());
        texto += "\n+" + std::to_string(experiencia) + " de experiencia";
        // As a finished meditation: a level reached pays its feathers, and
        // the day's first practice leaves a message waiting.
        if (DatosJuego::AgregarExperiencia(experiencia)) {
            // Claims the reward of the level just reached, then reads that level for the message.
            DatosJuego::ReclamarRecompenzaNivelActual();
            const int n = DatosJuego::ObtenerNivel();
            const auto& niveles = DatosJuego::dataNiveles().niveles;
            // Levels count from 0 in the data and from 1 in the text, so n = 2 is announced as
            // level 3. An index outside the table gives 0 feathers instead of reading past it.
            const int plumas = n >= 0 && n < int(niveles.size()) ? niveles[n].numPlumasRecompenza : 0;
            texto += "\n¡Has llegado al nivel " + std::to_string(n + 1) + "! +" + std::to_string(plumas) + " plumas";
        }
        if (DatosJuego::PrimeraMeditacion()) texto += "\nHoy tienes un mensaje angelical gratis.";
    } else if (sesion->Ajustes().abierto) {
        texto += "\nMedita " + std::to_string(SesionTemporizador::kMinutosMinimos) +
                 " minutos o más para ganar experiencia.";
    } else {
        texto += "\nLlega hasta la campana final para ganar experiencia.";
    }
    // Refreshes first, so the settings panel is already back behind the pop-up.
    Mostrar();
    if (popUpFin) popUpFin->Mostrar(completa ? "Sesión completada" : "Sesión terminada", texto);
}

void ControladorTemporizador::on_destroy() {
    // The screen goes (the app closes) while it runs: what was sat still
    // counts for the practice, though it earns nothing.
    if (sesion && sesion->EstadoActual() != SesionTemporizador::Estado::Lista &&
        sesion->EstadoActual() != SesionTemporizador::Estado::Terminada) {
        // Stops the session before its seconds are read. A finished one is excluded above because
        // Finalizar has already reported it.
        sesion->Detener(Ahora());
        const int segundos = sesion->SegundosSentados();
        if (segundos >= kSegundosMinimosSesion && alTerminarSesion) alTerminarSesion(kTitulo, segundos);
    }
    CerrarSesionMedios();
}
