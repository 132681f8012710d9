// Opening the practice journal with a year of sessions (two a day for 365
// days) in the real preference file: from the load of the screen to its
// first frame drawn and presented on SDL's software renderer, the main menu
// before it, run after run. The target is two frames at 60 fps; the sums'
// queries alone are reported beside it.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/pantallas.h"
#include "app_services.h"
#include "frame_timing.h"
#include "platform/clock.h"
#include "platform/engine/node.h"
#include "platform/sdl/render/renderer.h"
#include "state/diario_practica.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr double kTargetFrames = 2;

// A year of sessions ending today, written in one transaction beside the
// store's own connection, as the app would have written them over the year.
bool fill_year(const std::string& file, const platform::DateTime& today) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT INTO sessions (day, ended, title, seconds) VALUES (?1, ?2, ?3, ?4)", -1,
                                 &insert, nullptr) == SQLITE_OK;
    const char* const temas[] = {"Respiración consciente", "Calma interior", "Sueño reparador", "Gratitud"};
    for (int d = 364; ok && d >= 0; --d) {
        for (int s = 0; s < 2 && ok; ++s) {
            platform::DateTime end = today.plus_days(-d);
            end.hour = s == 0 ? 7 : 22;
            char ended[32];
            std::snprintf(ended, sizeof ended, "%04d-%02d-%02d %02d:%02d:%02d", end.year, end.month, end.day, end.hour,
                          end.minute, end.second);
            sqlite3_bind_int(insert, 1, platform::day_number(end));
            sqlite3_bind_text(insert, 2, ended, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, temas[(d + s) % 4], -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, 300 + (d * 37) % 900);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21, w = 1080, h = 2340;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--size") == 0 && !bench::parse_size(argv[i + 1], w, h)) return 2;
    }
    if (!bench::start_sdl()) return 1;
    int status = 0;
    {
        bench::Window window(w, h);
        AppServices app;
        std::string error;
        auto renderer = window.ok() ? platform::Renderer::create(window.sdl(), app.resources(), error) : nullptr;
        // The store has made its tables once its first read is answered.
        const platform::DateTime today = platform::services().clock->now();
        if (!renderer || DiarioPractica::ObtenerResumen().sesiones != 0 ||
            !fill_year(app.dir() + "/preferences.db", today)) {
            std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
            return 1;
        }
        app.engine.set_screen_size(w, h);
        RegistrarPantallas(app.engine);
        auto frame = [&] {
            app.engine.frame(1.0f / 60);
            if (renderer->draw(app.engine)) SDL_RenderPresent(window.sdl());
        };

        std::vector<double> open, queries;
        for (int r = 0; r < runs; ++r) {
            app.engine.load_screen("MainMenu");
            for (int i = 0; i < 5; ++i) frame();
            auto t0 = bench::Clock::now();
            app.engine.load_screen("Diario");
            frame();
            open.push_back(bench::ms_since(t0));
            if (app.engine.current_screen() != "Diario") {
                std::fprintf(stderr, "the journal did not open\n");
                return 1;
            }
            auto t1 = bench::Clock::now();
            const ResumenPractica resumen = DiarioPractica::ObtenerResumen();
            DiarioPractica::ObtenerDiasConPractica(today.year, today.month);
            DiarioPractica::ObtenerUltimasSesiones(5);
            queries.push_back(bench::ms_since(t1));
            if (resumen.sesiones != 730 || resumen.rachaActual != 365) {
                std::fprintf(stderr, "the journal reads %d sessions, a streak of %d\n", resumen.sesiones,
                             resumen.rachaActual);
                status = 1;
            }
        }
        const double frames = bench::median(open) / kFrameMs;
        std::printf(
            "journal opened with 365 days of sessions (software renderer, %dx%d, median of %d): %.2f ms, %.2f frames "
            "at 60 fps (target <= %.0f)%s\n",
            w, h, runs, bench::median(open), frames, kTargetFrames, frames > kTargetFrames ? "  TARGET MISSED" : "");
        std::printf("  its reads of the store alone: %.3f ms\n", bench::median(queries));
    }
    bench::stop_sdl();
    return status;
}
