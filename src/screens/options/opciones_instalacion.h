#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform {
class Node;
class Text;
}  // namespace platform

// The rows of the options screen that only a browser has: "Instalar la
// app", shown while the browser offers to install the page as one of the
// phone's apps, and "Espacio usado", the room the app's data takes there.
// Without the platform's AppInstall both stay hidden.
class OpcionesInstalacion : public platform::Component {
public:
    // Set by the layout.
    platform::Node* filaInstalar = nullptr;
    platform::Node* filaEspacio = nullptr;
    platform::Text* txtEspacio = nullptr;

    void start() override;
    void OnBtnInstalar();
    // The row follows the browser's offer.
    void ActualizarInstalar();
    void ActualizarEspacio();

    // "850 KB", "12,3 MB", "1,2 GB": a decimal comma, one decimal from MB on.
    static std::string FormatearEspacio(std::int64_t bytes);
};
