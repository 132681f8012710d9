#pragma once

// One row of the level table; row r is level r + 1 on screen.
struct Nivel {
    // Total experience at which the level is reached; always the asset's.
    int expNecesaria = 0;
    // Feathers paid once when the level is reached; the server may change it.
    int numPlumasRecompenza = 0;
    // Already reached (and so not to be paid again). Not stored: it follows
    // the experience at every load and merge.
    bool alcanzado = false;
};
