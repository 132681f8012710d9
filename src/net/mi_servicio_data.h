#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/clip_audio.h"
#include "platform/engine/kept_object.h"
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
    // A download to a file: the empty text once the file has its name, or
    // why it has not (the transfer's error, a status, a refused body;
    // kSinEspacio when the disk was full, kSinConexion when the server could
    // not be reached; the system's reason is then logged).
    using AlCompletarDescarga = std::function<void(std::string error)>;
    static constexpr const char* kSinEspacio = "no hay espacio en el disco";
    static constexpr const char* kSinConexion = "no se puede conectar con el servidor";
    using AlProgresar = std::function<void(float)>;
    // Looks at a complete download before it takes its name, on the HTTP
    // client's own thread (so it must touch nothing of the app): the part's
    // path and the answer's Content-Type; the empty text accepts it.
    using Comprobacion = std::function<std::string(const std::string& parte, const std::string& tipo)>;

    // A request in flight, for the few callers that may give it up.
    class Peticion {
    public:
        Peticion() = default;
        explicit Peticion(std::weak_ptr<platform::HttpTransfer> www) : www_(std::move(www)) {}
        // The request ends as failed (its callback hears of it) unless it
        // already has; what a download had received stays for a resume.
        void Cancelar();

    private:
        std::weak_ptr<platform::HttpTransfer> www_;
    };

    // Text answers larger than this are refused: the server's lists are small.
    static constexpr std::uint64_t kLimiteTexto = 4u << 20;
    static constexpr std::uint64_t kLimiteImagen = 16u << 20;
    // How long a text request may take in all; a stalled server must not
    // keep a screen waiting. Tests shorten it.
    static long tiempoLimiteTextoMs;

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
    // Streams the body into the file `archivo` (a full path), which takes
    // its name only once the body is complete and `comprobar` (if given)
    // accepts it; nothing of it is held in memory. A download cut short
    // goes on from where it stopped the next time the same address is asked
    // for the same file.
    static Peticion GET_AUDIO(const std::string& url, const std::string& archivo, AlCompletarDescarga onComplete,
                              AlProgresar onProgress, Comprobacion comprobar = nullptr);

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
    static void EsperarDescarga(std::shared_ptr<platform::HttpTransfer> www, AlCompletarDescarga onComplete);
    static void CalcularProgreso(std::shared_ptr<platform::HttpTransfer> www, AlProgresar onProgress);

    static platform::KeptObject<MiServicioData> mContexto;
};
