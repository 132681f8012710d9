/*
 * Builds HTTP requests for text, images and audio files, and hands their results to callbacks on a
 * later frame. The request methods share one path: fill an HttpRequest, start it with Enviar, and
 * leave a routine on the shared context polling the transfer until it is done. Text waits write
 * failures to the log without calling back, whereas image, clip and download waits pass the
 * failure to their callback.
 */
#include "net/mi_servicio_data.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "net/base64.h"
#include "net/texto_utf8.h"
#include "platform/engine/engine.h"
#include "platform/engine/kept_object.h"
#include "platform/fnv_hash.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/services.h"

using platform::HttpRequest;
using platform::HttpTransfer;

// Ten seconds, read as each text request is built, so a change affects later requests only. Image
// and audio requests do not use it.
long MiServicioData::tiempoLimiteTextoMs = 10000;
platform::KeptObject<MiServicioData> MiServicioData::mContexto;

namespace {

constexpr const char* kTipoFormulario = "application/x-www-form-urlencoded";

// The view owns nothing: it is valid only while the transfer that holds the bytes is alive and its
// body unchanged.
std::string_view Vista(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// application/x-www-form-urlencoded, UTF-8: letters, digits and "*-._" stay,
// a space becomes "+", every other byte %XX.
std::string CodificarCampo(std::string_view texto) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(texto.size());
    // The byte must be unsigned, or values above 127 could give a negative index into kHex. "ñ" is
    // the bytes C3 B1: C3 splits into 12 and 3, giving "%C3", and the whole letter becomes
    // "%C3%B1".
    for (unsigned char c : texto) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Formulario(const MiServicioData::Diccionario& campos) {
    std::string out;
    for (const auto& [clave, valor] : campos) {
        if (!out.empty()) out += '&';
        // Both sides are encoded, so a separator inside a value cannot split the field: a = "1 2"
        // and b = "x&y" give "a=1+2&b=x%26y".
        out += CodificarCampo(clave) + "=" + CodificarCampo(valor);
    }
    return out;
}

// Of a failed answer's body, the log gets only the start.
constexpr std::size_t kCuerpoEnElLog = 200;
// A download's progress in the log: a line at most this often between tenths.
constexpr float kSegundoEntreLineas = 1.0f;

HttpRequest Texto(HttpRequest r) {
    r.max_body = MiServicioData::kLimiteTexto;
    r.timeout_ms = MiServicioData::tiempoLimiteTextoMs;
    return r;
}

HttpRequest Post(const std::string& url, std::string cuerpo, std::string tipo) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = std::move(cuerpo);
    r.headers.emplace_back("Content-Type", std::move(tipo));
    return r;
}

HttpRequest Get(const std::string& url, HttpRequest::Sink sink = HttpRequest::Sink::Memory) {
    HttpRequest r;
    r.url = url;
    r.sink = sink;
    return r;
}

// The same address always lands in the same file; the name carries nothing
// of the address itself, so no path can be smuggled in.
std::string NombreClip(const std::string& url) {
    std::uint64_t h = platform::FnvHash{}.raw(url).h;
    char nombre[40];
    // Sixteen hexadecimal digits, padded with zeros, keep the name at 25 characters, which fits
    // the buffer with its terminator.
    std::snprintf(nombre, sizeof nombre, "clip_%016llx.mp3", static_cast<unsigned long long>(h));
    return nombre;
}

// Starts a routine that gives up the starting call's step and resumes in the
// first frame in which the transfer is done.
void AlTerminar(std::shared_ptr<HttpTransfer> www, std::function<void(HttpTransfer&)> fin) {
    MiServicioData::contexto().start_routine(
        [www = std::move(www), fin = std::move(fin), primero = true]() mutable {
            // The first step never looks at the transfer. One that is already finished, such as
            // Enviar returns without a client, therefore cannot run the callback inside the call
            // that made the request.
            if (primero) {
                primero = false;
                return true;
            }
            if (!www->done()) return true;
            fin(*www);
            return false;
        });
}

}  // namespace

std::string MiServicioData::ROOT() { return platform::services().settings.api_host + "/api"; }

// ---- requests ---------------------------------------------------------------

void MiServicioData::POST(const std::string& url, const Diccionario& args, AlCompletarTexto onComplete) {
    auto www = Enviar(Texto(Post(url, Formulario(args), kTipoFormulario)));
    EsperarRespuesta(std::move(www), std::move(onComplete), false);
}

void MiServicioData::POST_JSON(const std::string& url, const std::string& json, AlCompletarTexto onComplete,
                               bool base64) {
    // The JSON travels as the value of a form field named "json", not as the raw body. The base64
    // flag concerns the answer only.
    auto www = Enviar(Texto(Post(url, Formulario({{"json", json}}), kTipoFormulario)));
    EsperarRespuesta(std::move(www), std::move(onComplete), base64);
}

void MiServicioData::POST_RAW_JSON(const std::string& url, const std::string& json, AlCompletarTexto onComplete) {
    auto www = Enviar(Texto(Post(url, json, "application/json")));
    EsperarRespuesta(std::move(www), std::move(onComplete), false);
}

void MiServicioData::GET(const std::string& url, const std::optional<Diccionario>& args,
                         AlCompletarTexto onComplete) {
    GET(url, Diccionario{}, args, std::move(onComplete));
}

void MiServicioData::GET(const std::string& url, const Diccionario& headers, const std::optional<Diccionario>& args,
                         AlCompletarTexto onComplete) {
    HttpRequest r = Get(DireccionGET(url, args));
    r.headers = headers;
    EsperarRespuesta(Enviar(Texto(std::move(r))), std::move(onComplete), false);
}

void MiServicioData::GET_IMAGEN(const std::string& url, AlCompletarImagen onComplete) {
    HttpRequest r = Get(url, HttpRequest::Sink::Image);
    r.max_body = kLimiteImagen;
    EsperarRespuestaImagen(Enviar(std::move(r)), std::move(onComplete));
}

void MiServicioData::GET_AUDIO(const std::string& url, AlCompletarAudio onComplete) {
    std::string archivo = NombreClip(url);
    HttpRequest r = Get(url, HttpRequest::Sink::File);
    // The transfer needs the full path, while the clip handed to the callback carries just the
    // file name. The name is moved away only after the path has been built from it.
    r.file = (std::filesystem::path(platform::services().settings.data_dir) / archivo).string();
    EsperarRespuestaAudio(Enviar(std::move(r)), std::move(archivo), std::move(onComplete));
}

MiServicioData::Peticion MiServicioData::GET_AUDIO(const std::string& url, const std::string& archivo,
                                                   AlCompletarDescarga onComplete, AlProgresar onProgress,
                                                   Comprobacion comprobar) {
    HttpRequest r = Get(url, HttpRequest::Sink::File);
    r.file = archivo;
    r.resume = true;
    r.check = std::move(comprobar);
    auto www = Enviar(std::move(r));
    // Made before www is moved into the wait below. Peticion does not keep the transfer alive; the
    // routines do.
    Peticion peticion(www);
    if (onProgress) CalcularProgreso(www, std::move(onProgress));
    EsperarDescarga(std::move(www), std::move(onComplete));
    return peticion;
}

void MiServicioData::Peticion::Cancelar() {
    // Does nothing when the transfer is already gone or the Peticion is empty. The callback is not
    // run here: the waiting routine delivers the outcome later.
    if (auto www = www_.lock()) www->cancel();
}

std::string MiServicioData::DireccionGET(const std::string& url, const std::optional<Diccionario>& args) {
    // No arguments and an empty dictionary differ: the first leaves the address alone, the second
    // still adds "?". Unlike in Formulario, keys and values are joined as given, so they must
    // already be fit for an address.
    if (!args) return url;
    std::string direccion = url + "?";
    bool primero = true;
    for (const auto& [clave, valor] : *args) {
        if (!primero) direccion += "&";
        primero = false;
        direccion += clave + "=" + valor;
    }
    return direccion;
}

std::shared_ptr<HttpTransfer> MiServicioData::Enviar(HttpRequest request) {
    if (platform::HttpClient* http = platform::services().http) return http->start(std::move(request));
    // Without a client the request fails like one without a network.
    auto www = std::make_shared<HttpTransfer>();
    platform::HttpResult sinRed;
    sinRed.error = "no HTTP client";
    www->finish(std::move(sinRed));
    return www;
}

// ---- waits --------------------------------------------------------------------

void MiServicioData::EsperarRespuesta(std::shared_ptr<HttpTransfer> www, AlCompletarTexto onComplete,
                                      bool decodificarBase64) {
    AlTerminar(std::move(www), [onComplete = std::move(onComplete), decodificarBase64](HttpTransfer& w) {
        if (!onComplete) return;
        // A failed text request ends without calling onComplete. A caller that must know it is
        // over can rely on the callback being released with the routine, as AlSoltar does.
        if (!w.succeeded()) {
            std::string_view cuerpo = Vista(w.body());
            std::string linea = TextoUtf8(cuerpo.substr(0, kCuerpoEnElLog));
            // A body of 5000 bytes is logged as its first 200 followed by its full size.
            if (cuerpo.size() > kCuerpoEnElLog) linea += "… (" + std::to_string(cuerpo.size()) + " bytes)";
            platform::log(linea);
            platform::warn(w.error());
            return;
        }
        std::string texto = TextoUtf8(Vista(w.body()));
        if (decodificarBase64) {
            std::optional<std::string> decodificado = DecodificarEnBase64(texto);
            if (!decodificado) {
                platform::log("La respuesta no es Base64 válido");
                return;
            }
            texto = std::move(*decodificado);
        }
        onComplete(std::move(texto));
    });
}

void MiServicioData::EsperarRespuestaImagen(std::shared_ptr<HttpTransfer> www, AlCompletarImagen onComplete) {
    AlTerminar(std::move(www), [onComplete = std::move(onComplete)](HttpTransfer& w) {
        if (!onComplete) return;
        platform::Sprite imagen;
        // On failure the sprite goes out without pixels from the transfer, and the callback still
        // runs.
        if (w.succeeded()) imagen.pixels = w.image();
        onComplete(std::move(imagen));
    });
}

void MiServicioData::EsperarRespuestaAudio(std::shared_ptr<HttpTransfer> www, std::string archivo,
                                           AlCompletarAudio onComplete) {
    AlTerminar(std::move(www), [archivo = std::move(archivo), onComplete = std::move(onComplete)](HttpTransfer& w) {
        if (!onComplete) return;
        ClipAudio clip;
        if (w.succeeded()) clip.archivo = archivo;
        onComplete(std::move(clip));
    });
}

void MiServicioData::EsperarDescarga(std::shared_ptr<HttpTransfer> www, AlCompletarDescarga onComplete) {
    AlTerminar(std::move(www), [onComplete = std::move(onComplete)](HttpTransfer& w) {
        if (!onComplete) return;
        // These two causes are replaced by fixed texts because Meditacion::DescargarAudio compares
        // against them to choose its FalloDescarga; other errors keep the transfer's own words.
        if (w.no_space()) {
            platform::log(w.error());
            onComplete(kSinEspacio);
            return;
        }
        if (w.unreachable()) {
            platform::log(w.error());
            onComplete(kSinConexion);
            return;
        }
        // An empty text means success to the receiver, so a failure that carries no message has to
        // be given one.
        onComplete(w.succeeded() ? std::string() : w.error().empty() ? std::string("error") : w.error());
    });
}

void MiServicioData::CalcularProgreso(std::shared_ptr<HttpTransfer> www, AlProgresar onProgress) {
    // The bar moves every frame; the log hears of it on each tenth and at
    // most once a second otherwise, so a long download does not fill it.
    contexto().start_routine([www = std::move(www), onProgress = std::move(onProgress), decima = -1,
                              sinLinea = 0.0f]() mutable {
        // Done means ended, not succeeded: the bar gets 1 after a failure too, and the outcome
        // comes from EsperarDescarga.
        if (www->done()) {
            onProgress(1.0f);
            return false;
        }
        float progreso = www->progress();
        onProgress(progreso);
        sinLinea += platform::engine().delta_time();
        const int ahora = int(progreso * 10);
        // At progress 0.34 the tenth is 3, and further frames stay silent until a second has
        // passed. At 0.41 the tenth becomes 4 and a line is written at once. Starting decima at -1
        // makes the first unfinished frame log.
        if (ahora == decima && sinLinea < kSegundoEntreLineas) return true;
        decima = ahora;
        sinLinea = 0;
        char linea[48];
        std::snprintf(linea, sizeof linea, "Downloaded %.1f%%", double(progreso) * 100.0);
        platform::log(linea);
        return true;
    });
}

// ---- Base64 and the runner --------------------------------------------------

std::string MiServicioData::CodificarEnBase64(const std::string& texto) { return base64::Codificar(texto); }

std::optional<std::string> MiServicioData::DecodificarEnBase64(const std::string& texto) {
    std::optional<std::string> bytes = base64::Decodificar(texto);
    if (!bytes) return std::nullopt;
    return TextoUtf8(*bytes);
}

// Created on first use. The routines that wait for transfers run on this object, so a request does
// not depend on the screen that made it.
MiServicioData& MiServicioData::contexto() { return mContexto.get_or_create("MyDatabaseServices"); }
