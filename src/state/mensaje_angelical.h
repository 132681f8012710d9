#pragma once

#include <string>

// One angelic message as the server numbers it.
struct MensajeAngelical {
    int id = 0;
    std::string mensaje;
    friend bool operator==(const MensajeAngelical&, const MensajeAngelical&) = default;
};
