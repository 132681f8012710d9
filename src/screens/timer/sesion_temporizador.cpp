/*
 * Keeps a sitting's time as the seconds banked in acumulado_ plus, while it runs, the stretch
 * since desde_, so the time is right however rarely it is asked for. The state goes from Lista to
 * Corriendo, back and forth with Pausada, and ends in Terminada; a call that does not fit the
 * state does nothing. Avanzar has to be called regularly, as it finds the timed end.
 */
#include "screens/timer/sesion_temporizador.h"

#include <algorithm>
#include <cmath>

SesionTemporizador::SesionTemporizador(AjustesTemporizador ajustes) : ajustes_(ajustes) {
    ajustes_.minutos = std::clamp(ajustes_.minutos, kMinutosMinimos, kMinutosMaximos);
    ajustes_.intervalo = std::max(0, ajustes_.intervalo);
}

double SesionTemporizador::Duracion() const { return ajustes_.abierto ? 0.0 : ajustes_.minutos * 60.0; }

void SesionTemporizador::Empezar(double ahora) {
    if (estado_ != Estado::Lista) return;
    estado_ = Estado::Corriendo;
    acumulado_ = 0;
    desde_ = ahora;
    proximoIntervalo_ = ajustes_.intervalo * 60.0;
}

void SesionTemporizador::Pausar(double ahora) {
    if (estado_ != Estado::Corriendo) return;
    // Read before the state changes: Transcurrido adds the current stretch only while running, so
    // the other order would lose it.
    acumulado_ = Transcurrido(ahora);
    estado_ = Estado::Pausada;
}

void SesionTemporizador::Seguir(double ahora) {
    if (estado_ != Estado::Pausada) return;
    desde_ = ahora;
    estado_ = Estado::Corriendo;
}

double SesionTemporizador::Transcurrido(double ahora) const {
    double t = acumulado_;
    // A clock read before the stretch began (it never goes back, but a
    // caller may hand in an older reading) adds nothing.
    if (estado_ == Estado::Corriendo) t += std::max(0.0, ahora - desde_);
    return ajustes_.abierto ? t : std::min(t, Duracion());
}

double SesionTemporizador::Restante(double ahora) const {
    return ajustes_.abierto ? 0.0 : std::max(0.0, Duracion() - Transcurrido(ahora));
}

std::vector<SesionTemporizador::Campana> SesionTemporizador::Avanzar(double ahora) {
    if (estado_ != Estado::Corriendo) return {};
    const double t = Transcurrido(ahora);
    if (!ajustes_.abierto && t >= Duracion()) {
        acumulado_ = Duracion();
        estado_ = Estado::Terminada;
        return {Campana::Final};
    }
    if (ajustes_.intervalo <= 0 || t < proximoIntervalo_) return {};
    const double paso = ajustes_.intervalo * 60.0;
    // The next multiple of the interval after `t`. With 5 minutes and a first call at 1000 s,
    // floor(1000 / 300) + 1 = 4 gives 1200 s, and 300, 600 and 900 ring as one.
    proximoIntervalo_ = (std::floor(t / paso) + 1) * paso;
    return {Campana::Intervalo};
}

void SesionTemporizador::Detener(double ahora) {
    if (estado_ == Estado::Lista || estado_ == Estado::Terminada) return;
    acumulado_ = Transcurrido(ahora);
    estado_ = Estado::Terminada;
}
