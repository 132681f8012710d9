#pragma once

#include <string>
#include <vector>

#include "state/nivel.h"

// The level table: the asset "DataNiveles", with the feather rewards of the
// server's level list merged in by position.
class DatosNiveles {
public:
    // Rows in ascending order of threshold, the first at 0.
    std::vector<Nivel> niveles;

    // Reads the asset; a missing or unreadable one gives an empty table.
    static DatosNiveles Cargar();

    // Takes "feather" of element r as the reward of row r, from row 0 up,
    // and stops at the first element that is missing or has no usable
    // "feather" (negative counts as unusable): the rows from there on keep
    // their previous rewards.
    // Returns whether every row was covered; never throws.
    bool ActualizarRecompensas(const std::string& json);

    // Marks every row whose threshold `experiencia` has reached. Never
    // lowers a flag.
    void MarcarAlcanzados(int experiencia);
};
