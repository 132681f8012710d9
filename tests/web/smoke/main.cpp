// Browser smoke program: one frame of each library the web build links.
// Every check prints "SMOKE <name> ok ..." or "SMOKE <name> FALLO ...";
// the runner reads them from the console.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <expat.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// State shared by the checks that main runs and by cuadro, which runs once per frame after main
// has returned; that is why it lives in a global and not on main's stack. A texture left null
// means its check failed, and cuadro then skips drawing it.
struct Estado {
    SDL_Window* ventana = nullptr;
    SDL_Renderer* pintor = nullptr;
    SDL_Texture* angel = nullptr;
    SDL_Texture* texto = nullptr;
    SDL_Rect angel_rect{};
    SDL_Rect texto_rect{};
    Mix_Music* musica = nullptr;
    // Set by the first tap, so later taps neither load nor start the music again. audio_avisado
    // does the same for the verdict on playback.
    bool audio_pedido = false;
    bool audio_avisado = false;
    int cuadros_sonando = 0;
};
Estado estado;

void informa(const char* nombre, bool bien, const std::string& detalle = {}) {
    std::printf("SMOKE %s %s %s\n", nombre, bien ? "ok" : "FALLO", detalle.c_str());
}

// Emscripten leaves catching off unless the build asks for it, so this shows that a throw reaches
// its handler with the message intact. cuenta_visitas relies on the same mechanism to report its
// errors.
void prueba_excepcion() {
    try {
        throw std::runtime_error("¡atrapada!");
    } catch (const std::exception& e) {
        informa("excepcion", std::string(e.what()) == "¡atrapada!", e.what());
        return;
    }
    informa("excepcion", false);
}

void prueba_expat() {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> lector(XML_ParserCreate("UTF-8"), XML_ParserFree);
    int elementos = 0;
    XML_SetUserData(lector.get(), &elementos);
    // Expat takes a plain C function, so the lambda captures nothing and reaches the counter
    // through the user data pointer.
    XML_SetStartElementHandler(lector.get(),
                               [](void* datos, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(datos); });
    const std::string xml = "<svg><g><circle/></g></svg>";
    // The final 1 marks this buffer as the end of the document, so an unclosed element would be an
    // error. The start tags svg, g and circle give 3; the self-closing circle counts once.
    const bool bien = XML_Parse(lector.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    informa("expat", bien && elementos == 3, "elementos=" + std::to_string(elementos));
}

void prueba_svg() {
    SDL_Surface* imagen = IMG_Load("/assets/angel.svg");
    if (imagen == nullptr) {
        informa("svg", false, IMG_GetError());
        return;
    }
    // The x of 135 centres the expected 120 pixel width in the 390 pixel window: (390 - 120) / 2.
    estado.angel_rect = {135, 80, imagen->w, imagen->h};
    estado.angel = SDL_CreateTextureFromSurface(estado.pintor, imagen);
    informa("svg", estado.angel != nullptr && imagen->w == 120,
            std::to_string(imagen->w) + "x" + std::to_string(imagen->h));
    // The texture holds its own copy of the pixels, but the width and height are read from the
    // surface, so it is freed only after the report.
    SDL_FreeSurface(imagen);
}

void prueba_texto() {
    TTF_Font* letra = TTF_OpenFont("/assets/DejaVuSans.ttf", 20);
    if (letra == nullptr) {
        informa("texto", false, TTF_GetError());
        return;
    }
    bool glifos = true;
    // Each character is looked up by itself because a font without it can still render the line,
    // with a placeholder in its place.
    for (Uint32 c : {U'á', U'é', U'í', U'ó', U'ú', U'ñ', U'¿', U'¡', U'ü'}) {
        glifos = glifos && TTF_GlyphIsProvided32(letra, c);
    }
    SDL_Surface* linea =
        TTF_RenderUTF8_Blended(letra, "¿Respiramos? Ángel, corazón, ñandú", SDL_Color{250, 240, 255, 255});
    if (linea != nullptr) {
        estado.texto_rect = {(390 - linea->w) / 2, 240, linea->w, linea->h};
        estado.texto = SDL_CreateTextureFromSurface(estado.pintor, linea);
        SDL_FreeSurface(linea);
    }
    // If rendering failed, the rectangle is still all zeros and the line reports ancho=0.
    informa("texto", glifos && estado.texto != nullptr, "ancho=" + std::to_string(estado.texto_rect.w));
    TTF_CloseFont(letra);
}

void prueba_mp3() {
    Mix_Music* mp3 = Mix_LoadMUS("/assets/tono.mp3");
    // The length is read without playing anything, so this check needs no tap. A file that did not
    // load gives -1, outside the accepted range of 0.9 to 1.1 seconds.
    const double segundos = mp3 != nullptr ? Mix_MusicDuration(mp3) : -1.0;
    informa("mp3", mp3 != nullptr && segundos > 0.9 && segundos < 1.1,
            mp3 != nullptr ? "duracion=" + std::to_string(segundos) : std::string(Mix_GetError()));
    if (mp3 != nullptr) {
        Mix_FreeMusic(mp3);
    }
}

// SQLite on IndexedDB: the row count grows by one on every load of the page.
int cuenta_visitas() {
    sqlite3* base = nullptr;
    if (sqlite3_open("/datos/prueba.db", &base) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // the guard below does not exist yet.
        sqlite3_close(base);
        throw std::runtime_error("no se abre la base");
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> cierre(base, sqlite3_close);
    char* error = nullptr;
    if (sqlite3_exec(base,
                     "CREATE TABLE IF NOT EXISTS visitas (id INTEGER PRIMARY KEY, nota TEXT);"
                     "INSERT INTO visitas (nota) VALUES ('¡hola, ángel!');",
                     nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it, since the exception outlives the
        // buffer.
        const std::string texto = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(texto);
    }
    sqlite3_stmt* consulta = nullptr;
    sqlite3_prepare_v2(base, "SELECT count(*) FROM visitas", -1, &consulta, nullptr);
    // Anything but a row gives -1, which fails the caller's test for at least one row.
    const int filas = sqlite3_step(consulta) == SQLITE_ROW ? sqlite3_column_int(consulta, 0) : -1;
    // The statement must be finalized before the guard runs, because sqlite3_close refuses a
    // connection that still has one open.
    sqlite3_finalize(consulta);
    return filas;
}

void cuadro() {
    SDL_Event evento;
    while (SDL_PollEvent(&evento)) {
        const bool toque = evento.type == SDL_MOUSEBUTTONDOWN || evento.type == SDL_FINGERDOWN;
        // A touch can arrive both as a finger event and as a mouse event made from it; the flag
        // lets only the first through.
        if (toque && !estado.audio_pedido) {
            estado.audio_pedido = true;
            estado.musica = Mix_LoadMUS("/assets/tono.ogg");
            const bool suena = estado.musica != nullptr && Mix_PlayMusic(estado.musica, 0) == 0;
            std::printf("SMOKE toque recibido musica=%d\n", suena ? 1 : 0);
            if (!suena) {
                informa("audio", false, Mix_GetError());
            }
        }
    }
    // Music counts as playing even while the browser keeps the audio context suspended, so the
    // context's own state is asked for as well. If the music never started, this stays false and
    // the failure printed at the tap is the only audio verdict.
    if (estado.audio_pedido && !estado.audio_avisado && Mix_PlayingMusic()) {
        // JavaScript inside: clang-format would split its "===".
        // clang-format off
        const int contexto_en_marcha = EM_ASM_INT({
            var sdl = Module['SDL2'];
            return sdl && sdl.audioContext && sdl.audioContext.state === 'running' ? 1 : 0;
        });
        // clang-format on
        if (contexto_en_marcha && ++estado.cuadros_sonando > 10) {
            estado.audio_avisado = true;
            informa("audio", Mix_GetMusicPosition(estado.musica) > 0.0,
                    "posicion=" + std::to_string(Mix_GetMusicPosition(estado.musica)));
        }
    }
    SDL_SetRenderDrawColor(estado.pintor, 28, 20, 48, 255);
    SDL_RenderClear(estado.pintor);
    if (estado.angel != nullptr) {
        SDL_RenderCopy(estado.pintor, estado.angel, nullptr, &estado.angel_rect);
    }
    if (estado.texto != nullptr) {
        SDL_RenderCopy(estado.pintor, estado.texto, nullptr, &estado.texto_rect);
    }
    SDL_RenderPresent(estado.pintor);
}

}  // namespace

// Called from JavaScript once IndexedDB's copy of /datos is loaded.
extern "C" EMSCRIPTEN_KEEPALIVE void smoke_datos_listos() {
    // The caller is JavaScript, so a C++ exception must end here, as a failed sqlite line.
    try {
        const int filas = cuenta_visitas();
        informa("sqlite", filas >= 1, "filas=" + std::to_string(filas));
    } catch (const std::exception& e) {
        informa("sqlite", false, e.what());
    }
    // Write the new row back to IndexedDB before saying it is there.
    // clang-format off
    EM_ASM({
        FS.syncfs(false, function(err) {
            // The closing line is printed whether or not the write succeeded. It ends the storage
            // stage only; the audio verdict depends on a tap and may come later.
            console.log(err ? 'SMOKE guardado FALLO ' + err : 'SMOKE guardado ok');
            console.log('SMOKE listo');
        });
    });
    // clang-format on
}

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        informa("sdl", false, SDL_GetError());
        return 1;
    }
    estado.ventana = SDL_CreateWindow("Prueba", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 390, 844, 0);
    estado.pintor = SDL_CreateRenderer(estado.ventana, -1, SDL_RENDERER_ACCELERATED);
    informa("sdl", estado.pintor != nullptr, SDL_GetCurrentVideoDriver());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // The audio device opens now; the browser lets it sound only after a click.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        // A failure here is reported but does not stop the program, so the remaining checks still
        // run.
        informa("audio", false, Mix_GetError());
    }

    // These run after the setup above because the image and text checks create textures with the
    // renderer, and the mp3 check needs the mixer.
    prueba_excepcion();
    prueba_expat();
    prueba_svg();
    prueba_texto();
    prueba_mp3();

    // clang-format off
    EM_ASM({
        FS.mkdir('/datos');
        FS.mount(IDBFS, {}, '/datos');
        FS.syncfs(true, function(err) {
            // A failed load is reported, yet the database check is still called and works on
            // whatever /datos holds.
            if (err) console.log('SMOKE cargado FALLO ' + err);
            Module.ccall('smoke_datos_listos', null, [], []);
        });
    });
    // clang-format on
    emscripten_set_main_loop(cuadro, 0, false);
    // The loop was registered without simulating an infinite one, so main really returns here
    // while the browser goes on calling cuadro and, later, the storage callback.
    return 0;
}
