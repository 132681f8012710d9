#pragma once

// Why a theme's download stopped, as far as what the user can do about it.
enum class FalloDescarga {
    Otro,         // trying again may help
    SinEspacio,   // the disk is full: room, not another try
    SinConexion,  // the server could not be reached at all
};
