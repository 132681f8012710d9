#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/clip_audio.h"
#include "platform/engine/routine.h"
#include "platform/engine/sprite.h"
#include "platform/engine/watch.h"

namespace platform {
class HttpTransfer;
struct HttpRequest;
}  // namespace platform

// The app's only way to the network: the addresses of its API and the
// requests. Every operation returns at once; a routine on the runner
// "MyDatabaseServices" waits for the answer and calls back on the main
// thread. Text callbacks hear only of successes (a failure is logged);
// picture, clip and byte callbacks get an empty value on failure.
class MiServicioData : public platform::Runner {
public:
    // Entries in the caller's order, which is the order they are sent in.
    using Diccionario = std::vector<std::pair<std::string, std::string>>;
    using AlCompletarTexto = std::function<void(std::string)>;
    using AlCompletarImagen = std::function<void(platform::Sprite)>;
    using AlCompletarAudio = std::function<void(ClipAudio)>;
    using AlCompletarBytes = std::function<void(std::vector<std::uint8_t>)>;
    using AlProgresar = std::function<void(float)>;

    // The server's scheme and host followed by "/api".
    static std::string ROOT();
    static std::string REGISTRAR_FACEBOOK() { return ROOT() + "/user/loginfacebook"; }
    static std::string LOGOUT_FACEBOOK() { return ROOT() + "/user/logout"; }
    static std::string OBTENER_AMIGOS() { return ROOT() + "/user/friends"; }
    static std::string OBTENER_TEMAS() { return ROOT() + "/theme"; }
    static std::string OBTENER_NIVELES() { return ROOT() + "/level"; }
    static std::string OBTENER_MENSAJES() { return ROOT() + "/message"; }

    // Form post, one field per entry of args.
    static void POST(const std::string& url, const Diccionario& args, AlCompletarTexto onComplete);
    // Form post of the single field "json"; the answer is Base64 when base64.
    static void POST_JSON(const std::string& url, const std::string& json, AlCompletarTexto onComplete, bool base64);
    // The JSON text as the body, byte for byte, as application/json.
    static void POST_RAW_JSON(const std::string& url, const std::string& json, AlCompletarTexto onComplete = nullptr);
    // args: std::nullopt for no query at all, Diccionario{} for a lone "?".
    static void GET(const std::string& url, const std::optional<Diccionario>& args, AlCompletarTexto onComplete);
    static void GET(const std::string& url, const Diccionario& headers, const std::optional<Diccionario>& args,
                    AlCompletarTexto onComplete = nullptr);
    static void GET_IMAGEN(const std::string& url, AlCompletarImagen onComplete);
    // The MP3 goes to a file of the data folder, named after the address.
    static void GET_AUDIO(const std::string& url, AlCompletarAudio onComplete);
    // The whole file in memory, handed over without a copy.
    static void GET_AUDIO(const std::string& url, AlCompletarBytes onComplete, AlProgresar onProgress);

    static std::string CodificarEnBase64(const std::string& texto);
    // Nothing when texto is not Base64.
    static std::optional<std::string> DecodificarEnBase64(const std::string& texto);

    // The address a GET requests: url, then "?" and the entries joined with
    // "&", exactly as given (no escaping); url alone when there is no map.
    static std::string DireccionGET(const std::string& url, const std::optional<Diccionario>& args);

    // The runner, made on first use and again after it was destroyed.
    static MiServicioData& contexto();

private:
    static std::shared_ptr<platform::HttpTransfer> Enviar(platform::HttpRequest request);
    static void EsperarRespuesta(std::shared_ptr<platform::HttpTransfer> www, AlCompletarTexto onComplete,
                                 bool decodificarBase64);
    static void EsperarRespuestaImagen(std::shared_ptr<platform::HttpTransfer> www, AlCompletarImagen onComplete);
    static void EsperarRespuestaAudio(std::shared_ptr<platform::HttpTransfer> www, std::string archivo,
                                      AlCompletarAudio onComplete);
    static void EsperarRespuestaAudio(std::shared_ptr<platform::HttpTransfer> www, AlCompletarBytes onComplete);
    static void CalcularProgreso(std::shared_ptr<platform::HttpTransfer> www, AlProgresar onProgress);

    static MiServicioData* mContexto;
    static platform::Watch mVigia;
};
