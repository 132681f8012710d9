/*
 * Checks how a theme's audio files get from a server into the data folder, and what is left behind
 * when that goes wrong. Most tests build a theme with Tema() or Med(), put some tracks in place
 * with Cachear(), run Descargar() and then compare four traces: the reported totals, the files on
 * disk, the address kept for each track and the calls to the testing player. The screen-sleep
 * calls are a fifth trace, cleared before a run so that they belong to one sequence. Tests that
 * must act in the middle of a download call DescargarAudios() themselves, because Descargar()
 * returns only at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/meditacion.h"
#include "catalogue/tema_meditacion.h"
#include "net/entorno_red.h"
#include "net/mi_servicio_data.h"
#include "net/servidor_local.h"

namespace {

namespace fs = std::filesystem;
using Modo = platform::ScreenSleep::Mode;
using Totales = std::vector<std::pair<int, int>>;

// What one whole sequence leaves in the sleep log, whether it succeeds, fails or has nothing to
// fetch: awake once, back to the system's setting once.
const std::vector<Modo> kDespiertaYVuelve = {Modo::NeverSleep, Modo::SystemSetting};

// A file that cannot be opened gives an empty vector, not an error, which is why SetUp checks one
// sample before the tests compare contents.
std::vector<std::uint8_t> Muestra(const std::string& archivo) {
    return CarpetaDatos::Leer(fs::path(VELUNORA_MEDIA_DIR) / archivo);
}

// Themes downloaded from the local server with the real HTTP client, into a
// fresh data folder; the music player is the testing one.
class DescargaAudios : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        base = ServidorLocal::Base();
        ASSERT_FALSE(base.empty());
        ASSERT_FALSE(Muestra("test_corta_1.mp3").empty()) << "the sample media was not generated";
    }

    // One of the server's short sample tracks.
    std::string Url(int n, const std::string& consulta = "") {
        // A query moves the request to the test route, which can slow or break the answer:
        // "rate=16" on track 2 asks for /test/media/test_corta_2.mp3?rate=16.
        return consulta.empty() ? base + "/media/test_corta_" + std::to_string(n) + ".mp3"
                                : base + "/test/media/test_corta_" + std::to_string(n) + ".mp3?" + consulta;
    }

    static Meditacion Med(std::string temaID, std::string id, std::string url) {
        Meditacion m;
        m.temaID = std::move(temaID);
        m.id = std::move(id);
        m.nombre = "Meditación " + m.id;
        m.urlAudio = std::move(url);
        return m;
    }
    // Theme "test" with meditations corta_1 ... corta_n on the sample tracks.
    TemaMeditacion Tema(int n) {
        // The ids and the sample names are chosen to match: theme "test" with "corta_2" is stored
        // as test_corta_2.mp3, the same name the server uses.
        TemaMeditacion t;
        t.id = "test";
        for (int k = 1; k <= n; ++k) t.meditaciones.push_back(Med("test", "corta_" + std::to_string(k), Url(k)));
        return t;
    }

    // As if downloaded earlier from `url` (urlAudio by default), with sample k.
    void Cachear(Meditacion& m, int k, const std::string& url = "") {
        // Both halves are needed for a track to count as downloaded: the file and the address it
        // came from. Passing another `url` leaves the file in place but makes the track out of
        // date.
        ASSERT_TRUE(CacheAudio::Guardar(m.nombreAudioFile(), Muestra("test_corta_" + std::to_string(k) + ".mp3")));
        m.setUrlAudioAnterior(url.empty() ? m.urlAudio : url);
    }

    // Runs a download sequence to its end and every routine of it.
    void Descargar(TemaMeditacion& tema) {
        // The old totals must go first: after an earlier run they end in an equal pair such as {2,
        // 2}, and the wait below would take that for the end of this one.
        totales.clear();
        progreso.clear();
        errores = 0;
        tb.screen_sleep.calls.clear();
        tema.DescargarAudios([this](int i, int n) { totales.emplace_back(i, n); },
                             [this](float p) { progreso.push_back(p); }, [this](FalloDescarga) { ++errores; });
        // A sequence ends with an error or with a pair whose numbers are equal; {0, 0} counts too,
        // for a theme with nothing to fetch.
        auto terminada = [this] {
            return errores > 0 || (!totales.empty() && totales.back().first == totales.back().second);
        };
        // The last report can come before the routines have finished, so the wait also asks for
        // none running; otherwise one could go on into the next step of a test.
        EXPECT_TRUE(Hasta([&] { return terminada() && MiServicioData::contexto().running_count() == 0; }));
    }

    // -1 means that the key was never written, which tells a failed sequence from a stored value.
    int Descargado(const std::string& tema) { return tb.preferences.get_int("VLM_Tema_Descargado" + tema, -1); }

    std::string base;
    // Several tests make their own CarpetaDatos per case. That one saves this folder's path as the
    // previous setting and puts it back when its scope ends.
    CarpetaDatos carpeta;
    Totales totales;
    std::vector<float> progreso;
    int errores = 0;
};

// With tracks 1 and 3 in place, the totals count only what is missing: {0, 1} and {1, 1}, not a
// count out of three.
TEST_F(DescargaAudios, SoloSeDescargaLaQueFalta) {
    TemaMeditacion tema = Tema(3);
    Cachear(tema.meditaciones[0], 1);
    Cachear(tema.meditaciones[2], 3);
    ASSERT_TRUE(tema.NecesitaActualizar());

    Descargar(tema);
    EXPECT_EQ(totales, (Totales{{0, 1}, {1, 1}}));
    EXPECT_EQ(errores, 0);
    ASSERT_FALSE(progreso.empty());
    EXPECT_EQ(progreso.back(), 1.0f);
    EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
    EXPECT_EQ(Descargado("test"), 1);

    const Meditacion& segunda = tema.meditaciones[1];
    EXPECT_EQ(CarpetaDatos::Leer(carpeta.datos / "test_corta_2.mp3"), Muestra("test_corta_2.mp3"));
    // The key is the prefix followed by the theme id and the meditation id with nothing between
    // them: "test" and "corta_2" give "testcorta_2".
    EXPECT_EQ(tb.preferences.get_string("UrlAnterior_testcorta_2", ""), Url(2));
    EXPECT_FALSE(tema.NecesitaActualizar());
    // The stored file is loaded at once; the others wait for CargarAudios.
    EXPECT_EQ(tb.music.calls, std::vector<std::string>{"load test_corta_2.mp3 = 1"});
    EXPECT_TRUE(segunda.estaCargado);
    EXPECT_EQ(segunda.audioId, 1);
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos),
              (std::set<std::string>{"test_corta_1.mp3", "test_corta_2.mp3", "test_corta_3.mp3"}));
}

// The body streams into a part beside the cache file; the cached file keeps
// its old content, whole, until the new one is complete and takes its name.
TEST_F(DescargaAudios, ElArchivoAnteriorSigueEnteroMientrasLlegaElNuevo) {
    TemaMeditacion tema;
    tema.id = "test";
    tema.meditaciones.push_back(Med("test", "corta_1", Url(2, "rate=16")));
    Meditacion& m = tema.meditaciones[0];
    Cachear(m, 1, Url(1));
    const fs::path cache = carpeta.datos / m.nombreAudioFile();
    const fs::path parte = cache.string() + ".part";

    // The test has to look at the disk halfway, so it starts the sequence itself. The slow route
    // keeps the body coming long enough for that.
    totales.clear();
    tema.DescargarAudios([this](int i, int n) { totales.emplace_back(i, n); }, nullptr, [this](FalloDescarga) { ++errores; });
    ASSERT_TRUE(Hasta([&] {
        std::error_code ec;
        // While the part does not exist, file_size returns the largest value of its type, which
        // also exceeds 4096; only the !ec after it keeps that from ending the wait.
        return fs::file_size(parte, ec) > 4096 && !ec;
    }));
    EXPECT_EQ(CarpetaDatos::Leer(cache), Muestra("test_corta_1.mp3"));
    // The address changes only with the finished file, so a download cut here would still be seen
    // as pending.
    EXPECT_EQ(m.urlAudioAnterior(), Url(1));

    ASSERT_TRUE(Hasta([&] { return !totales.empty() && totales.back() == std::make_pair(1, 1); }));
    EXPECT_EQ(errores, 0);
    EXPECT_EQ(CarpetaDatos::Leer(cache), Muestra("test_corta_2.mp3"));
    // The part has been renamed, not copied: the cache file is alone in the folder.
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{m.nombreAudioFile()});
}

// A body that is not audio never takes the cache name: the theme stays to
// download, and the log says why.
TEST_F(DescargaAudios, LoQueNoEsAudioNoCuentaComoDescargado) {
    // The two cases are refused for different reasons: the first for what its bytes are, the
    // second for the content type the server declares.
    struct Caso {
        std::string url;
        const char* motivo;
    } casos[] = {
        {base + "/test/big?mb=1", "Motivo: el contenido no es MP3"},
        {base + "/test/status/200", "Motivo: la respuesta no es audio (text/plain; charset=utf-8)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.url);
        Lineas().clear();
        // A fresh folder per case, so that the check for an empty one speaks of this download
        // alone.
        CarpetaDatos propia;
        TemaMeditacion tema;
        tema.id = "test";
        tema.meditaciones.push_back(Med("test", "corta_1", c.url));
        Descargar(tema);
        EXPECT_EQ(errores, 1);
        EXPECT_TRUE(tema.NecesitaActualizar());
        EXPECT_EQ(tema.meditaciones[0].urlAudioAnterior(), "");
        EXPECT_TRUE(CarpetaDatos::Nombres(propia.datos).empty());
        // std::count compares whole log lines, so the reason must be a line of its own, word for
        // word.
        EXPECT_TRUE(std::count(Lineas().begin(), Lineas().end(), c.motivo)) << c.motivo;
    }
}

// What the player cannot open is no download either.
TEST_F(DescargaAudios, LoQueElReproductorNoAbreNoCuentaComoDescargado) {
    TemaMeditacion tema = Tema(1);
    // The body is a good MP3 and arrives whole; only the load in the player fails, and the stored
    // file must not outlive that failure.
    tb.music.set_unreadable("test_corta_1.mp3");
    Descargar(tema);
    EXPECT_EQ(errores, 1);
    EXPECT_TRUE(tema.NecesitaActualizar());
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
}

// Covers both ways of having nothing to do: every track already in place, and a theme without
// tracks. Each still marks the theme as downloaded and goes through both sleep calls.
TEST_F(DescargaAudios, SinNadaQueDescargarInformaCeroDeCeroEnSeguida) {
    TemaMeditacion cacheado = Tema(2);
    for (int k = 0; k < 2; ++k) Cachear(cacheado.meditaciones[k], k + 1);
    TemaMeditacion vacio;
    vacio.id = "vacio";
    for (TemaMeditacion* tema : {&cacheado, &vacio}) {
        SCOPED_TRACE(tema->id);
        totales.clear();
        tb.screen_sleep.calls.clear();
        EXPECT_FALSE(tema->NecesitaActualizar());
        // Inside the call, without a frame.
        tema->DescargarAudios([this](int i, int n) { totales.emplace_back(i, n); }, nullptr, [this](FalloDescarga) { ++errores; });
        EXPECT_EQ(totales, (Totales{{0, 0}}));
        EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
        EXPECT_EQ(Descargado(tema->id), 1);
    }
    EXPECT_EQ(errores, 0);
    // Tracks already in place are not loaded by a download; that is left to CargarAudios.
    EXPECT_TRUE(tb.music.calls.empty());
}

// The second address does not exist, so the sequence stops there: the third track is not tried,
// and the first keeps its file and address. The retry then counts two tracks, from {0, 2} to {2,
// 2}.
TEST_F(DescargaAudios, UnFalloEnLaSegundaDejaLaPrimeraYElReintentoBajaSoloElResto) {
    TemaMeditacion tema = Tema(3);
    tema.meditaciones[1].urlAudio = base + "/media/no_existe.mp3";

    Descargar(tema);
    EXPECT_EQ(totales, (Totales{{0, 3}, {1, 3}}));
    EXPECT_EQ(errores, 1);
    EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
    // The mark is written only by a sequence that reaches its end.
    EXPECT_EQ(Descargado("test"), -1);
    EXPECT_FALSE(tema.meditaciones[0].NecesitaActualizar());
    EXPECT_EQ(tema.meditaciones[0].urlAudioAnterior(), Url(1));
    EXPECT_TRUE(tema.meditaciones[1].NecesitaActualizar());
    EXPECT_TRUE(tema.meditaciones[2].NecesitaActualizar());
    EXPECT_TRUE(std::count(Lineas().begin(), Lineas().end(), "DESCARGA ERROR"));

    tema.meditaciones[1].urlAudio = Url(2);
    Descargar(tema);
    EXPECT_EQ(totales, (Totales{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(errores, 0);
    EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
    EXPECT_FALSE(tema.NecesitaActualizar());
    // The log covers both runs: track 1 was loaded in the first, 2 and 3 in the retry, and track 1
    // is not loaded again.
    EXPECT_EQ(tb.music.calls, (std::vector<std::string>{"load test_corta_1.mp3 = 1", "load test_corta_2.mp3 = 2",
                                                        "load test_corta_3.mp3 = 3"}));
}

TEST_F(DescargaAudios, CargarAudiosCargaUnaVezYOtraVezTrasLiberar) {
    TemaMeditacion tema = Tema(4);
    for (int k = 0; k < 3; ++k) Cachear(tema.meditaciones[k], k + 1);  // the fourth has no file
    // In milliseconds. The duration comes out as 61 whole seconds, so the remaining 999 are
    // dropped, not rounded up.
    tb.music.set_duration("test_corta_1.mp3", 61999);

    // Gives 0 for a track that is not loaded, whatever audioId still holds.
    auto ids = [&] {
        std::vector<int> r;
        for (const Meditacion& m : tema.meditaciones) r.push_back(m.estaCargado ? m.audioId : 0);
        return r;
    };
    tema.CargarAudios();
    tema.CargarAudios();
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 0}));
    // Three calls after two rounds: the second round finds the tracks loaded, and the one without
    // a file never reaches the player.
    EXPECT_EQ(tb.music.calls.size(), 3u);
    EXPECT_EQ(tema.meditaciones[0].audioDuracion, 61.0f);
    EXPECT_EQ(tema.meditaciones[1].audioDuracion, 60.0f);

    tema.LiberarAudios();
    EXPECT_EQ(ids(), (std::vector<int>{0, 0, 0, 0}));
    tema.CargarAudios();
    // Loading after a release gives new ids, 4 to 6, so an id kept from before the release no
    // longer names the track.
    EXPECT_EQ(ids(), (std::vector<int>{4, 5, 6, 0}));
    EXPECT_EQ(tb.music.calls.size(), 6u);
}

// The file name comes from the ids and not from the address, so sample 3 lands in
// test_corta_1.mp3. The player keeps the track it has already opened: same id, no second load.
TEST_F(DescargaAudios, UnaDireccionNuevaSeBajaPeroLaPistaCargadaSigueHastaLiberarla) {
    TemaMeditacion tema = Tema(1);
    Meditacion& m = tema.meditaciones[0];
    Cachear(m, 1);
    tema.CargarAudios();
    ASSERT_EQ(m.audioId, 1);

    m.urlAudio = Url(3);
    EXPECT_TRUE(m.NecesitaActualizar());
    Descargar(tema);
    EXPECT_EQ(totales, (Totales{{0, 1}, {1, 1}}));
    EXPECT_EQ(CarpetaDatos::Leer(carpeta.datos / "test_corta_1.mp3"), Muestra("test_corta_3.mp3"));
    EXPECT_EQ(m.urlAudioAnterior(), Url(3));
    EXPECT_EQ(m.audioId, 1);
    EXPECT_EQ(tb.music.calls.size(), 1u);
}

// The server declares the whole length and then breaks off. Whatever was
// cached before stays, with its address, and still needs the new file.
TEST_F(DescargaAudios, UnCuerpoIncompletoEsUnaDescargaFallida) {
    struct Caso {
        const char* falla;
        const char* temaID;
        const char* id;
    } casos[] = {
        {"reset=1", "test", "corta_1"},
        {"truncate=5000", "test", "corta_1"},
        {"truncate=5000", "../x", "a/b"},
    };
    // The third case repeats the truncated body with ids that contain path separators, so the old
    // file must also survive under the name that nombreAudioFile() gives such ids.
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.falla << " " << c.temaID << " / " << c.id);
        CarpetaDatos propia;
        TemaMeditacion tema;
        tema.id = c.temaID;
        tema.meditaciones.push_back(Med(c.temaID, c.id, Url(2, c.falla)));
        Meditacion& m = tema.meditaciones[0];
        Cachear(m, 1, Url(1));

        Descargar(tema);
        EXPECT_EQ(totales, (Totales{{0, 1}}));
        EXPECT_EQ(errores, 1);
        EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
        EXPECT_EQ(m.urlAudioAnterior(), Url(1));
        EXPECT_TRUE(m.NecesitaActualizar());
        EXPECT_EQ(CarpetaDatos::Leer(propia.datos / m.nombreAudioFile()), Muestra("test_corta_1.mp3"));
        // Only the cache file is left, so the unfinished part has been removed.
        EXPECT_EQ(CarpetaDatos::Nombres(propia.datos), std::set<std::string>{m.nombreAudioFile()});
        EXPECT_FALSE(m.estaCargado);
    }
}

TEST_F(DescargaAudios, LosIdentificadoresHostilesNoSalenDeLaCarpeta) {
    // Parent folders, an absolute path, separators, control characters and a name beyond the usual
    // 255-byte limit of a file system. All of them fetch the same sample, so only the names can
    // differ.
    const std::pair<std::string, std::string> ids[] = {
        {"..", "x"}, {"../x", "1"}, {"/abs", "1"}, {"a/b", "c"}, {"", ""}, {std::string(300, 'a'), "1"},
        {"t\n\x01", "1"}, {"1", "../../../tmp/fuera"},
    };
    TemaMeditacion tema;
    tema.id = "../../tema";
    for (const auto& [temaID, id] : ids) tema.meditaciones.push_back(Med(temaID, id, Url(1)));

    Descargar(tema);
    const int n = int(std::size(ids));
    EXPECT_EQ(totales.back(), std::make_pair(n, n));
    EXPECT_EQ(errores, 0);

    // The sandbox around the data folder shows a file that climbed one level; the two paths below
    // are where "/abs" with "1" and the last pair would land if simply joined.
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.caja), std::set<std::string>{"datos"});
    EXPECT_FALSE(fs::exists("/abs_1.mp3"));
    EXPECT_FALSE(fs::exists("/tmp/fuera.mp3"));
    const std::set<std::string> archivos = CarpetaDatos::Nombres(carpeta.datos);
    // As many files as pairs, so no two pairs share a name. Each name is "m+" and 32 hexadecimal
    // digits, unlike the readable test_corta_1.mp3 of plain ids.
    EXPECT_EQ(archivos.size(), std::size_t(n));
    for (const std::string& a : archivos) EXPECT_TRUE(std::regex_match(a, std::regex("m\\+[0-9a-f]{32}\\.mp3"))) << a;
    for (const Meditacion& m : tema.meditaciones) {
        EXPECT_FALSE(m.NecesitaActualizar());
        EXPECT_TRUE(m.estaCargado);
        EXPECT_EQ(CarpetaDatos::Leer(carpeta.datos / m.nombreAudioFile()), Muestra("test_corta_1.mp3"));
    }
}

TEST_F(DescargaAudios, UnaEscrituraFallidaTerminaComoUnaDescargaFallida) {
    for (bool soloLectura : {true, false}) {
        SCOPED_TRACE(soloLectura ? "read-only folder" : "a folder where the file goes");
        CarpetaDatos propia;
        TemaMeditacion tema = Tema(1);
        Meditacion& m = tema.meditaciones[0];
        if (!soloLectura) {
            // A folder holding a file sits on the cache name, so the finished download can neither
            // be renamed over it nor replace it by a plain remove.
            fs::create_directory(propia.datos / m.nombreAudioFile());
            std::ofstream(propia.datos / m.nombreAudioFile() / "dentro") << "x";
        }
        {
            // Optional, so that only one of the cases locks the folder. Its scope ends with the
            // download, which gives the process its own user back before the checks.
            std::optional<SoloLectura> bloqueo;
            if (soloLectura) bloqueo.emplace(propia.datos);
            Descargar(tema);
        }
        EXPECT_EQ(totales, (Totales{{0, 1}}));
        EXPECT_EQ(errores, 1);
        EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
        EXPECT_EQ(tb.screen_sleep.mode, Modo::SystemSetting);
        EXPECT_EQ(m.urlAudioAnterior(), "");
        EXPECT_TRUE(m.NecesitaActualizar());
        EXPECT_FALSE(m.estaCargado);
        // Nothing new in either case: the locked folder is empty and the other holds just the
        // folder made above.
        EXPECT_EQ(CarpetaDatos::Nombres(propia.datos).size(), soloLectura ? 0u : 1u);
    }
}

// A merge rebuilds a theme's records, and a theme may go, while a file is on
// its way: the file is stored all the same, nothing reaches the old records
// and the screen is allowed to sleep again.
TEST_F(DescargaAudios, UnaDescargaSobreviveAQueSusRegistrosDesaparezcan) {
    for (bool fusion : {true, false}) {
        SCOPED_TRACE(fusion ? "merge" : "theme gone");
        CarpetaDatos propia;
        std::optional<TemaMeditacion> tema = Tema(2);
        totales.clear();
        errores = 0;
        tb.screen_sleep.calls.clear();
        tema->DescargarAudios([this](int i, int n) { totales.emplace_back(i, n); }, nullptr, [this](FalloDescarga) { ++errores; });
        if (fusion)
            tema->meditaciones = Tema(2).meditaciones;
        else
            tema.reset();
        // Descargar() would not do here: with the theme gone neither an error nor a final total
        // arrives, so the only sign of the end is that no routine is running.
        ASSERT_TRUE(Hasta([] { return MiServicioData::contexto().running_count() == 0; }));

        EXPECT_EQ(totales, (Totales{{0, 2}}));
        // With the theme still there, its new records lack the second track and the caller hears
        // of a failure; with the theme gone nobody is told.
        EXPECT_EQ(errores, fusion ? 1 : 0);
        EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
        EXPECT_EQ(CarpetaDatos::Leer(propia.datos / "test_corta_1.mp3"), Muestra("test_corta_1.mp3"));
        EXPECT_EQ(tb.preferences.get_string("UrlAnterior_testcorta_1", ""), Url(1));
        EXPECT_TRUE(tb.music.calls.empty());
        if (fusion) {
            EXPECT_FALSE(tema->meditaciones[0].NecesitaActualizar());
            EXPECT_TRUE(tema->meditaciones[1].NecesitaActualizar());
        }
        // Preferences outlive the round, and the address left by the first would satisfy the check
        // in the second without any download.
        tb.preferences.delete_key("UrlAnterior_testcorta_1");
    }
}

TEST_F(DescargaAudios, UnaSecuenciaNuevaReemplazaALaQueEstabaEnCurso) {
    TemaMeditacion tema = Tema(2);
    // A list of its own for the first sequence, so that a late report from it cannot pass for one
    // of the second.
    Totales primera;
    tema.DescargarAudios([&primera](int i, int n) { primera.emplace_back(i, n); }, nullptr, [this](FalloDescarga) { ++errores; });
    Descargar(tema);
    // The first sequence stops at once; only the second goes on.
    EXPECT_EQ(primera, (Totales{{0, 2}}));
    EXPECT_EQ(totales, (Totales{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(errores, 0);
    // Descargar() clears the log after the first sequence has started, so a return to the system's
    // setting by the replaced one would show up here as an extra entry.
    EXPECT_EQ(tb.screen_sleep.calls, kDespiertaYVuelve);
    EXPECT_FALSE(tema.NecesitaActualizar());
}

// One of four completed gives 0.25. A theme without meditations gives 0, where a plain division
// would be 0 / 0.
TEST_F(DescargaAudios, ObtenerProgresoCuentaLasCompletadas) {
    TemaMeditacion tema = Tema(4);
    EXPECT_EQ(tema.ObtenerProgreso(), 0.0f);
    tema.meditaciones[2].setCompletado(true);
    EXPECT_EQ(tema.ObtenerProgreso(), 0.25f);
    EXPECT_EQ(TemaMeditacion().ObtenerProgreso(), 0.0f);
}

}  // namespace
