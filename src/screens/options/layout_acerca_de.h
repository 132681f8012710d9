#pragma once

namespace platform {
class Node;
}

// The "Acerca de" window, laid out inside `ventana`: the app, its version,
// its credits and the libraries it is made with, with their licences, in a
// list that scrolls.
void ConstruirAcercaDe(platform::Node& ventana);
