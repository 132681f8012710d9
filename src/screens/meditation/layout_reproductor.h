#pragma once

namespace platform {
class Node;
}
class ControladorMeditaciones;
class ReproductorMeditacion;

// The player "Reproductor" under the screen root, hidden until the controller
// shows it: the theme's background, "BtnCerrar", the meditation's title and
// description, the round "BtnPlay", the time bar "BarraTiempo", the time left
// "TxtTiempo" and the volume slider "Volumen/SliderVolumen".
ReproductorMeditacion& ConstruirReproductor(platform::Node& raiz, ControladorMeditaciones& c);
