#pragma once

namespace platform {
class Node;
}

// The meditations screen: the theme list, the meditation list (with its
// download dialog) and the player side by side, the download error dialog
// "MensajeErrorInternet", the two reward windows and the busy indicator
// "Loader", with the controller that moves between them.
void ConstruirMenuMeditaciones(platform::Node& raiz);
