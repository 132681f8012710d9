#pragma once

namespace platform {
class Node;
}
class ControladorOpciones;

// The account parts of "MenuOpciones": fills the slots "FilaCuenta" (the
// picture, the name and the connect button), "OpcionCompartir" and
// "FilaAmigos" of "Ajustes/Scroll/Lista", and adds the windows "Amigos" and
// "Conectar con Facebook" under "VentanasInformativas/Ventanas". Runs after
// the settings list and its windows are laid out, before the list arranges.
void ConstruirCuentaOpciones(platform::Node& raiz, ControladorOpciones& c);
