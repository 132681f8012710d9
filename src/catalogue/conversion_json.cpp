/*
 * Converts loosely typed JSON values to text, 32-bit integers and flags, with an empty optional
 * for what does not convert. Bandera settles null and booleans and leaves the rest to Entero,
 * which hands the text form of integers and strings to EnteroDeTexto, where the range is checked.
 */
#include "catalogue/conversion_json.h"

#include <limits>

namespace {

bool EsBlanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string ConversionJson::Texto(const platform::Json& valor) {
    if (valor.is_string()) return valor.get_ref<const std::string&>();
    if (valor.is_null()) return {};
    // Tested before the signed case, since is_number_integer is also true for unsigned values and
    // one above the int64 maximum would come out negative.
    if (valor.is_number_unsigned()) return std::to_string(valor.get<std::uint64_t>());
    if (valor.is_number_integer()) return std::to_string(valor.get<std::int64_t>());
    // Strings nested in objects may hold bytes that are not UTF-8 when the
    // value was built in code rather than parsed; replace them, never throw.
    return valor.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

std::string ConversionJson::TextoONada(const platform::Json& valor) {
    return valor.is_string() ? valor.get_ref<const std::string&>() : std::string();
}

std::optional<std::int32_t> ConversionJson::EnteroDeTexto(const std::string& texto) {
    std::size_t i = 0, fin = texto.size();
    while (i < fin && EsBlanco(texto[i])) ++i;
    while (fin > i && EsBlanco(texto[fin - 1])) --fin;
    bool negativo = false;
    if (i < fin && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    // Empty text, blanks alone or a lone sign end here.
    if (i == fin) return std::nullopt;
    // One past the largest magnitude, so the sign can be applied last.
    const std::int64_t limite = std::int64_t(std::numeric_limits<std::int32_t>::max()) + (negativo ? 1 : 0);
    std::int64_t v = 0;
    for (; i < fin; ++i) {
        char c = texto[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after each digit, so v stays far from overflowing 64 bits however long the text.
        // "-2147483648" just fits its limit, while "2147483648" is refused.
        if (v > limite) return std::nullopt;
    }
    return static_cast<std::int32_t>(negativo ? -v : v);
}

std::optional<std::int32_t> ConversionJson::Entero(const platform::Json& valor) {
    if (!valor.is_number_integer() && !valor.is_string()) return std::nullopt;
    return EnteroDeTexto(Texto(valor));
}

std::optional<std::int32_t> ConversionJson::Bandera(const platform::Json& valor) {
    if (valor.is_null()) return 0;
    if (valor.is_boolean()) return valor.get<bool>() ? 1 : 0;
    return Entero(valor);
}
