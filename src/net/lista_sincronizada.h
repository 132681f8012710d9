#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

// The lists the app keeps in step with its server (themes, levels,
// messages) arrive as {"data": [...]} and are stored as the text of that
// list. An answer is read once, under a size and a nesting cap, before
// anything recursive touches it; a list is stored only when it converts and
// is not empty, so a bad or empty answer never replaces a good list.
class ListaSincronizada {
public:
    ListaSincronizada() = delete;

    // The caps every answer from outside is read under (platform/json.h).
    static constexpr std::size_t kTamanoMaximo = platform::kJsonMaxBytes;
    static constexpr int kProfundidadMaxima = platform::kJsonMaxDepth;

    // JSON text read under the caps; nothing, and a log line naming `que`,
    // when it is too large, nested too deep or not JSON.
    static std::optional<platform::Json> Leer(std::string_view texto, std::string_view que);
    // The "data" array of a sync answer, read with Leer.
    static std::optional<platform::Json> LeerData(std::string_view respuesta, std::string_view que);

    // Takes `lista` only when it is a non-empty array and `convertir`
    // accepts it, and then stores its text under `clave` (written from this
    // one parse). `convertir` must either take the whole list and return
    // true or leave everything as it was and return false. Returns whether
    // the list was taken.
    static bool Aceptar(const std::string& clave, const platform::Json& lista, std::string_view que,
                        const std::function<bool(const platform::Json&)>& convertir);
};
