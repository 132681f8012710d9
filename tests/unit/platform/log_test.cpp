/*
 * Checks how text is made fit for a single log line: control characters, backslashes and invalid
 * UTF-8 come out as visible escapes, valid accents stay, and long text is cut with a count of the
 * bytes left out. A table drives the function directly, and a last test sees the same result
 * arrive at the sink.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Caso {
    const char* nombre;
    std::string entrada;
    std::string salida;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class LineaDelLog : public ::testing::TestWithParam<Caso> {};

TEST_P(LineaDelLog, NiFalsificaLineasNiLasAlarga) {
    EXPECT_EQ(platform::printable_line(GetParam().entrada), GetParam().salida);
}

// The cut comes at 1000 bytes but never inside a character: 999 letters plus the two-byte ñ make
// 1001, so the whole ñ goes and the count says 2.
INSTANTIATE_TEST_SUITE_P(
    Casos, LineaDelLog,
    ::testing::Values(Caso{"plain", "Descargando 3/4", "Descargando 3/4"},
                      Caso{"accents", "Meditación ñandú", "Meditación ñandú"},
                      Caso{"forged_line", "ok\n2026-01-01 00:00:00.000 forged", "ok\\n2026-01-01 00:00:00.000 forged"},
                      Caso{"terminal_escape", "\x1b[2Jrojo\r\t", "\\x1b[2Jrojo\\r\\t"},
                      Caso{"backslash", "a\\nb", "a\\\\nb"},
                      Caso{"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                      Caso{"not_utf8", "\xff\xc3(", "\\xff\\xc3("},
                      Caso{"long", std::string(5000, 'a'), std::string(1000, 'a') + "… (+4000 bytes)"},
                      Caso{"cut_between_characters", std::string(999, 'a') + "ñ", std::string(999, 'a') + "… (+2 bytes)"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

TEST(Log, ElSumideroRecibeLaLineaSegura) {
    // Static, so the lambda can reach it without a capture.
    static std::vector<std::string> lineas;
    lineas.clear();
    platform::set_log_sink([](const std::string& l) { lineas.push_back(l); });
    platform::log("a\nb");
    platform::set_log_sink(nullptr);
    EXPECT_EQ(lineas, std::vector<std::string>{"a\\nb"});
}

}  // namespace
