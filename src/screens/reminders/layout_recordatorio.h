#pragma once

namespace platform {
class Node;
}
class Recordatorio;

// The reminder panel, laid out inside `ventana` (an information window of
// the options screen): the switch, the weekday row "DiasRecordatorio" with
// the toggles "Lunes" … "Domingo", the time row "HoraRecordatorio" whose
// "BtnHora" opens the time picker, and "BtnGuardar".
Recordatorio& ConstruirRecordatorio(platform::Node& ventana);
