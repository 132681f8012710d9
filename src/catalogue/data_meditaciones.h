#pragma once

#include <string>

// The meditation catalogue: the authored asset "DataMeditaciones" overlaid
// with the last theme list the server sent. Themes and meditations join it
// with the catalogue model; for now it only knows whether it has been read.
class DataMeditaciones {
public:
    static DataMeditaciones Cargar();

    bool desdeAsset = false;
};
