#pragma once

namespace platform {
class Node;
}

// The options screen "MenuOpciones".
//
// "Ajustes/Scroll/Lista" stacks its active rows from the top, in order:
// "FilaCuenta", "FilaSonido", "FilaRecordatorio", "OpcionCompartir",
// "FilaAmigos", "FilaRachas", "FilaDescargas", "FilaCalificar",
// "FilaInstalar", "FilaEspacio", "FilaAcercaDe"; it is as tall as they are
// and scrolls in "Ajustes/Scroll" when they do not fit. The account rows
// ("FilaCuenta": name, picture and the connect button; "OpcionCompartir";
// "FilaAmigos") are empty and inactive slots of the list's row size: the
// account layout fills them (FilaOpciones in this file's source is the row
// look), activates them and sets the controller's account fields. Their
// windows go under "VentanasInformativas/Ventanas", each named with the
// title the container shows for it, inactive, like "Recordatorio" and
// "Acerca de". "FilaInstalar" and "FilaEspacio" are slots of the same kind,
// filled by layout_opciones_instalacion.h and shown only in a browser.
void ConstruirMenuOpciones(platform::Node& raiz);
