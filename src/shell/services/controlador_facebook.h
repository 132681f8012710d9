#pragma once

// The social account: sign-in, profile, sharing.
class ControladorFacebook {
public:
    // Initialises the social SDK, or activates the app when it already is.
    static void Inicializar();
    static bool inicializado();
};
