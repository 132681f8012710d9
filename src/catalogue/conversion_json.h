#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.h"

// The conversions that the server's lists go through. The JSON reader keeps
// positive integers unsigned and narrows silently on get<int32_t>(), so every
// integer goes through its text form and is parsed with a range check instead.
class ConversionJson {
public:
    ConversionJson() = delete;

    // The text form of any value: an integer gives its decimal digits, a
    // string itself, null the empty string, anything else its JSON text.
    static std::string Texto(const platform::Json& valor);

    // A string member's value unchanged; any other kind gives "".
    static std::string TextoONada(const platform::Json& valor);

    // A decimal 32-bit integer written as text (sign allowed, surrounding
    // blanks ignored); nothing when the text is not one or is out of range.
    static std::optional<std::int32_t> EnteroDeTexto(const std::string& texto);

    // An integer or integer text, through its text form.
    static std::optional<std::int32_t> Entero(const platform::Json& valor);

    // A "flagactive" value as an integer: null is 0, booleans 1 and 0,
    // integers and integer texts their value; other kinds cannot be read.
    static std::optional<std::int32_t> Bandera(const platform::Json& valor);
};
