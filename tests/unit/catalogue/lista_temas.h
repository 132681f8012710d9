#pragma once

#include <string>

#include "platform/json.h"

// Theme lists shaped like the server's, for the catalogue tests.
namespace lista_temas {

inline std::string Texto(const platform::Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

inline platform::Json Audio(const platform::Json& temaId, const platform::Json& id, const platform::Json& flag) {
    const std::string nombre = Texto(temaId) + "." + Texto(id);
    return {{"id", id},
            {"theme_id", temaId},
            {"name", "Meditación " + nombre},
            {"description", "Descripción " + nombre},
            {"flagactive", flag},
            {"audio", "http://127.0.0.1:8080/media/" + Texto(temaId) + "/" + Texto(id) + ".mp3"},
            {"duration", 600}};
}

// Theme `id` with `n` meditations, only the first one flagged open.
inline platform::Json Tema(const platform::Json& id, const platform::Json& flag, int n) {
    platform::Json audios = platform::Json::array();
    for (int k = 1; k <= n; ++k) audios.push_back(Audio(id, std::to_string(k), k == 1 ? 1 : 0));
    return {{"id", id},
            {"name", "Tema " + Texto(id)},
            {"description", "Descripción del tema " + Texto(id)},
            {"flagactive", flag},
            {"audios", audios},
            {"image", "ignorada.png"}};
}

// One element per theme of the authored catalogue, with identifiers 11 up,
// sequential (flag 1) and all-open (flag 0) themes alternating.
inline platform::Json Lista(int temas = 6, int n = 3) {
    platform::Json l = platform::Json::array();
    for (int i = 1; i <= temas; ++i) l.push_back(Tema(std::to_string(10 + i), i % 2, n));
    return l;
}

}  // namespace lista_temas
