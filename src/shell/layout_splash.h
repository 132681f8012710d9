/*
 * Declares the function that builds the splash screen under a node.
 */
#pragma once

namespace platform {
class Node;
}

void ConstruirSplash(platform::Node& raiz);
