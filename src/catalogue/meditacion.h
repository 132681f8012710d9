#pragma once

#include <string>

#include "platform/json.h"

// One meditation of a theme. Its availability and completion live in the
// preference store under keys made of `temaID` and `id`, so they survive the
// record being rebuilt by every merge of the server's list.
class Meditacion {
public:
    std::string nombre;
    std::string descripcion;
    std::string id;
    std::string temaID;
    // Absolute address of the MP3.
    std::string urlAudio;
    // The catalogue's own open flag; only the default of the stored one.
    bool _desbloqueado = false;

    // Available to the user. Reading also brings `_desbloqueado` in line
    // with what is stored, so a stored opening wins over later server flags.
    bool desbloqueado();
    void setDesbloqueado(bool valor);

    // Played to its end at least once.
    bool completado() const;
    void setCompletado(bool valor);

    // Fills the record from one meditation object of the server's list:
    // either every member converts and the record takes them all, or it is
    // left as it was and the result is false.
    [[nodiscard]] bool ActualizarDatos(const platform::Json& data);

private:
    std::string ClaveDesbloqueado() const;
    std::string ClaveCompletado() const;
};
