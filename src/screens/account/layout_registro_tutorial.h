/*
 * Declares one builder function that takes its root node by reference.
 */
#pragma once

namespace platform {
class Node;
}

void ConstruirRegistroTutorial(platform::Node& raiz);
