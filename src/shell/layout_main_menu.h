/*
 * Declares the function that builds the main menu under a node.
 */
#pragma once

namespace platform {
class Node;
}

void ConstruirMainMenu(platform::Node& raiz);
