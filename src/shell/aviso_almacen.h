#pragma once

class MensajePopUp;

// Tells the user, once a run, that the stored progress was damaged or that
// nothing is being saved. Whichever screen comes first tells it: a loss
// that took the first-run flag with it opens the first-run screen, not the
// main menu.
class AvisoAlmacen {
public:
    // Shows in `ventana` the first trouble not told yet; true when it did.
    // A store that cannot save loses what is earned from now on, so that
    // is told first and a reset on the next call.
    static bool Avisar(MensajePopUp* ventana);

    static inline bool avisadoReinicio = false;
    static inline bool avisadoSinGuardar = false;
    // For tests: a fresh run.
    static void Reiniciar() { avisadoReinicio = avisadoSinGuardar = false; }
};
