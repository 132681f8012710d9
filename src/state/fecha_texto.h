#pragma once

#include <string>

#include "platform/clock.h"

// Dates are stored as "YYYY-MM-DD HH:MM:SS" (24 h, zero-padded), a form that
// does not depend on the device's language.
std::string FechaATexto(const platform::DateTime& fecha);
// A text that is not exactly in that form, or names a date that does not
// exist, reads as the minimum date.
platform::DateTime TextoAFecha(const std::string& texto);
