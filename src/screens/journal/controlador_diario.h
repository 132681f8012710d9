#pragma once

#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform

// The practice journal ("Diario"): minutes today, this week and in all, the
// sessions, the streaks (unless the options hide them), a month's calendar
// with the days of practice marked, and the last sessions. Everything is
// read once when the screen starts (and a month when it is turned to), never
// per frame.
class ControladorDiario : public platform::Component {
public:
    static constexpr int kCeldas = 42;  // six weeks of a month, Monday first
    static constexpr int kUltimas = 5;

    // Set by the layout.
    platform::Text* txtHoy = nullptr;
    platform::Text* txtSemana = nullptr;
    platform::Text* txtTotal = nullptr;
    platform::Text* txtSesiones = nullptr;
    platform::Text* txtRachaActual = nullptr;
    platform::Text* txtRachaMasLarga = nullptr;
    // The streaks' cards, hidden with the option; the sessions' card then
    // takes the whole row.
    platform::Node* tarjetaRachas = nullptr;
    platform::Node* tarjetaSesiones = nullptr;
    float anchoFila = 0;
    platform::Text* txtMes = nullptr;
    platform::Node* btnMesSiguiente = nullptr;
    std::array<platform::Text*, kCeldas> diasCalendario{};
    std::array<platform::Image*, kCeldas> marcasCalendario{};
    platform::Color colorDia, colorDiaPractica, colorHoy;
    struct FilaSesion {
        platform::Node* fila = nullptr;
        platform::Text* titulo = nullptr;
        platform::Text* cuando = nullptr;
        platform::Text* duracion = nullptr;
    };
    std::array<FilaSesion, kUltimas> filasSesiones{};
    platform::Node* sinSesiones = nullptr;

    // The month on show.
    int anio = 0;
    int mes = 0;

    void start() override;
    void OnBtnMesAnterior();
    void OnBtnMesSiguiente();
    void OnBtnRegresar();

    // "1 día", "5 días"; "12 min", "1 h 05 min", "12 h" for minutes.
    static std::string TextoDias(int dias);
    static std::string TextoMinutos(int minutos);
    // "Enero de 2027".
    static std::string NombreMes(int anio, int mes);
    // When a session ended, as seen `ahora`: "Hoy, 10:42", "Ayer, 08:05",
    // "3 ene, 21:30" (with the year when it is not this year's).
    static std::string TextoCuando(const platform::DateTime& fin, const platform::DateTime& ahora);

private:
    void MostrarResumen();
    void MostrarMes();
    void MostrarUltimas();
    platform::DateTime ahora_;
};
