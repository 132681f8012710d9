#pragma once

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace platform {

// std::from_chars for float and double, as far as the app reads numbers
// (decimal, with exponent, inf and nan), on C++ libraries that lack the
// floating-point overloads (libc++ before 17, the browser build's).
template <class T>
std::from_chars_result real_from_chars_fallback(const char* first, const char* last, T& out) {
    static_assert(std::is_floating_point_v<T>);
    // from_chars takes no blank and no '+'; strtod would.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (first == last || digits == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n' ||
        *first == '\r' || *first == '\f' || *first == '\v')
        return {first, std::errc::invalid_argument};
    // Nor hexadecimal: "0x10" is a 0 followed by something else.
    if (digits + 1 < last && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) last = digits + 1;
    // The app never changes the C locale, so the decimal point is '.'.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    long double v = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    T value = static_cast<T>(v);
    if (errno == ERANGE || (std::isinf(value) && !std::isinf(v))) return {stop, std::errc::result_out_of_range};
    out = value;
    return {stop, std::errc()};
}

template <class T>
std::from_chars_result real_from_chars(const char* first, const char* last, T& out) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, out);
#else
    return real_from_chars_fallback(first, last, out);
#endif
}

}  // namespace platform
