#pragma once

#include <string>
#include <vector>

#include "catalogue/meditacion.h"
#include "platform/engine/sprite.h"
#include "platform/json.h"

// One theme of the catalogue with its meditations in order. The server's list
// replaces its texts, identifier, open flag and meditations; the pictures and
// the preview subtitle are always the authored ones.
class TemaMeditacion {
public:
    std::string titulo;
    // Description shown above the theme's meditation list.
    std::string subtitulo;
    // Short line on the theme's item in the theme list.
    std::string previewSubtitulo;
    std::string id;
    platform::Sprite preview;
    // Background of the meditation list and of the player.
    platform::Sprite fondo;
    // On: the meditations open one after another. Off: all of them are open.
    // The theme itself is always available.
    bool _desbloqueado = false;
    std::vector<Meditacion> meditaciones;

    // Merges one theme object of the server's list. All or nothing: when a
    // member is missing or does not convert, in the theme or in any of its
    // meditations, the theme keeps every previous value and the result is
    // false. The meditation records are new after a successful merge.
    [[nodiscard]] bool ActualizarDatos(const platform::Json& data);

    // Makes the meditation after every one with the id of `pMeditacion`
    // available; the last one opens nothing.
    void DesbloquearSiguienteMeditacion(const Meditacion& pMeditacion);

    // A theme whose open flag is off opens all of its meditations at once.
    void AplicarReglaDisponibilidad();
};
