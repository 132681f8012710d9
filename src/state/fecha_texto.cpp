/*
 * Converts dates to a fixed 19-character text and back. Reading checks length and separators
 * first, then digits, then ranges, and each failure gives the minimum date, so a caller cannot
 * tell a bad text from a stored minimum.
 */
#include "state/fecha_texto.h"

#include <cstdio>

namespace {

// Reads `n` digits starting at `pos`; -1 when any of them is not a digit.
int Digitos(const std::string& s, std::size_t pos, std::size_t n) {
    // There is no bounds check here: the caller must have verified the length.
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::string FechaATexto(const platform::DateTime& f) {
    char buf[48];
    // The widths are minimums, so a five-digit year gives 20 characters, which TextoAFecha
    // refuses.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return buf;
}

platform::DateTime TextoAFecha(const std::string& s) {
    const platform::DateTime minimo = platform::DateTime::min();
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return minimo;
    platform::DateTime f{Digitos(s, 0, 4), Digitos(s, 5, 2),  Digitos(s, 8, 2),
                         Digitos(s, 11, 2), Digitos(s, 14, 2), Digitos(s, 17, 2)};
    // The -1 of a non-digit fails these lower bounds. "2023-02-30 10:00:00" passes them and is
    // refused by ok().
    if (f.year < 1 || f.month < 1 || f.day < 1 || !f.date().ok()) return minimo;
    if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59) return minimo;
    return f;
}
