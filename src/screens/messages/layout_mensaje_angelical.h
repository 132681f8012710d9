#pragma once

namespace platform {
class Node;
}

// The angelic message screen: the feather balance and the back control at
// the top, then one of three views in the middle (the purchase card
// "CompraMensaje", the energy sphere "Esfera", the message card
// "VistaMensaje"), the sync indicator "VistaLoader" at the bottom and the
// dialog "PopUpNoPlumas", with the controller that moves between them.
void ConstruirMensajeAngelical(platform::Node& raiz);
