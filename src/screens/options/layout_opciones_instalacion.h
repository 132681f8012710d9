#pragma once

namespace platform {
class Node;
}

// Fills the list's slots "FilaInstalar" (a button: "Instalar la app") and
// "FilaEspacio" ("Espacio usado" and the amount on the right) with the
// list's row look, and puts their OpcionesInstalacion on `raiz`.
void ConstruirOpcionesInstalacion(platform::Node& raiz, platform::Node& lista);
