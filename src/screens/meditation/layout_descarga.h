#pragma once

namespace platform {
class Node;
}
class MenuDescarga;

// The download dialog under `padre`, hidden until shown: a veil over the
// whole screen that keeps presses off the panel beneath, and a card with
// "TxtContador", "TxtPorcentaje", the bar "SliderProgreso" and "BtnAceptar",
// which takes the bar's place once everything has arrived.
MenuDescarga& ConstruirMenuDescarga(platform::Node& padre);
