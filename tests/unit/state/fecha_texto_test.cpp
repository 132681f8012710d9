/*
 * Checks the conversion between a date and its stored text in both directions. Writing gives one
 * fixed 19-character form, and reading accepts only that form for a date that exists; anything
 * else yields DateTime::min() instead of an error.
 */
#include "state/fecha_texto.h"

#include <gtest/gtest.h>

#include <string>

using platform::DateTime;

namespace {

TEST(FechaTexto, WritesOneFixedZeroPaddedForm) {
    EXPECT_EQ(FechaATexto(DateTime::min()), "0001-01-01 00:00:00");
    EXPECT_EQ(FechaATexto({2026, 3, 4, 7, 8, 9}), "2026-03-04 07:08:09");
    EXPECT_EQ(FechaATexto({2025, 12, 31, 23, 59, 59}), "2025-12-31 23:59:59");
}

TEST(FechaTexto, ReadsBackWhatItWrote) {
    // Includes both ends of the year range and a real leap day. The minimum also round-trips,
    // although it doubles as the result for unreadable text.
    const DateTime fechas[] = {
        DateTime::min(), {2024, 2, 29, 12, 0, 0}, {2026, 3, 14, 0, 0, 1}, {9999, 12, 31, 23, 59, 59}};
    for (const DateTime& f : fechas) {
        SCOPED_TRACE(FechaATexto(f));
        EXPECT_EQ(TextoAFecha(FechaATexto(f)), f);
    }
}

TEST(FechaTexto, AnythingButTheExactFormOfARealDateIsTheMinimum) {
    const char* textos[] = {
        "",
        "2026-02-30 10:00:00",   // no such day
        "2025-02-29 10:00:00",   // not a leap year
        "2026-13-01 10:00:00",
        "2026-00-10 10:00:00",
        "2026-04-00 10:00:00",
        "0000-01-01 00:00:00",
        "2026-03-14 24:00:00",
        "2026-03-14 10:60:00",
        "2026-03-14 10:00:60",
        "2026-3-14 10:00:00",
        "2026-03-14T10:00:00",
        "2026-03-14 10:00:00 ",
        "+026-03-14 10:00:00",
        "2026-03-14 10:0a:00",
        "14/03/2026 10:00:00",
        "3/14/2026 10:00:00 AM",
    };
    for (const char* t : textos) EXPECT_EQ(TextoAFecha(t), DateTime::min()) << '"' << t << '"';
}

}  // namespace
