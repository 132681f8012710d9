#pragma once

namespace platform {
class Node;
}

// The "Descargas" window's content, under the window node: the space used
// ("Total"), the rows "Fila0".."Fila7" of the downloaded themes, each with
// its size and "BtnBorrar", and the text shown when nothing is downloaded.
void ConstruirDescargas(platform::Node& ventana);
