#pragma once

#include <string>

#include "platform/engine/sprite.h"

// The player profile filled by the social sign-in. Like DatosJuego it reads
// the stores on every call and saves on every write; the access token lives
// in the credential store, never in the preference store.
class DatosJugador {
public:
    DatosJugador() = delete;

    static std::string fbToken();
    static void setFbToken(const std::string& valor);

    static void setFbID(const std::string& valor);

    static std::string nombre();
    static void setNombre(const std::string& valor);

    static std::string apellido();
    static void setApellido(const std::string& valor);

    static void setEmail(const std::string& valor);

    // Forgets the profile on sign-out; game values stay. Does not save.
    static void BorrarDatos();

    // Downloaded profile picture, kept in memory only.
    static inline platform::Sprite fotoPerfil;
};
