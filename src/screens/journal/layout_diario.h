#pragma once

namespace platform {
class Node;
}

// The journal screen ("Diario"): a header with the back control, the cards
// "Resumen/Hoy", "Resumen/Semana", "Resumen/Total", "Resumen/Sesiones" and
// "Resumen/Rachas", the month "Calendario" (cells "Dias/Dia0".."Dia41",
// Monday first) and "Ultimas/Sesion0".."Sesion4".
void ConstruirDiario(platform::Node& raiz);
