#pragma once

namespace platform {
class Node;
}

// The timer screen: its choices, the sitting under way and the summary.
void ConstruirTemporizador(platform::Node& raiz);
