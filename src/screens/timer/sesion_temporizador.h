#pragma once

#include <vector>

// What the user picks before a silent sitting.
struct AjustesTemporizador {
    // 5 to 60; not used when `abierto`.
    int minutos = 10;
    // No end: it runs until the user stops it.
    bool abierto = false;
    // A soft loop under the silence instead of silence.
    bool ambiente = false;
    // Minutes between the bells in the middle; 0 for none.
    int intervalo = 0;
};

// The time of one sitting of the timer, kept on a steady clock (seconds
// from any start, handed in by the caller), never on frames: a hidden
// window gets few of them, and the end bell must still come on time. It
// says which bells are due; pauses do not count as time sat.
class SesionTemporizador {
public:
    enum class Campana { Inicio, Intervalo, Final };
    enum class Estado { Lista, Corriendo, Pausada, Terminada };

    static constexpr int kMinutosMinimos = 5;
    static constexpr int kMinutosMaximos = 60;
    // The intervals offered between bells, in minutes.
    static constexpr int kIntervalos[] = {5, 10, 15};

    explicit SesionTemporizador(AjustesTemporizador ajustes = {});

    const AjustesTemporizador& Ajustes() const { return ajustes_; }
    Estado EstadoActual() const { return estado_; }
    bool Corriendo() const { return estado_ == Estado::Corriendo; }

    // Starts the time at `ahora`; the caller rings the start bell.
    void Empezar(double ahora);
    void Pausar(double ahora);
    void Seguir(double ahora);
    // The bells due by `ahora`, in order. The end bell ends the sitting and
    // leaves out an interval bell due with it; after a long gap without a
    // call (a stalled computer) the intervals missed ring once, not each.
    std::vector<Campana> Avanzar(double ahora);
    // Ends it at `ahora` (a timed sitting that is due ends at its length).
    void Detener(double ahora);

    // Seconds sat by `ahora`, pauses left out; never past a timed end.
    double Transcurrido(double ahora) const;
    // The length of a timed sitting in seconds; 0 when open.
    double Duracion() const;
    // Seconds left of a timed sitting; 0 when open.
    double Restante(double ahora) const;
    // Whole seconds sat, once it is over.
    int SegundosSentados() const { return int(acumulado_); }

private:
    AjustesTemporizador ajustes_;
    Estado estado_ = Estado::Lista;
    double acumulado_ = 0;  // seconds sat before the current stretch
    double desde_ = 0;      // where the current stretch began, while running
    double proximoIntervalo_ = 0;
};
