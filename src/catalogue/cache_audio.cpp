#include "catalogue/cache_audio.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/services.h"

namespace {

// Well under NAME_MAX, with room for the temporary suffix.
constexpr std::size_t kLargoMaximoNombre = 128;

bool EsIdentificadorSimple(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string Hash128(const std::string& texto) {
    using u128 = unsigned __int128;
    const u128 primo = (u128(1) << 88) + 0x13b;
    u128 h = (u128(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
    for (unsigned char c : texto) h = (h ^ c) * primo;
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(h >> 64),
                  static_cast<unsigned long long>(h));
    return hex;
}

// Only what NombreArchivo produces: one path component, never "." or "..".
bool EsNombreDeCache(const std::string& nombre) {
    if (nombre.empty() || nombre.size() > kLargoMaximoNombre || nombre[0] == '.') return false;
    for (unsigned char c : nombre)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '+' || c == '.'))
            return false;
    return true;
}

}  // namespace

std::string CacheAudio::NombreArchivo(const std::string& temaID, const std::string& id) {
    std::string simple = temaID + "_" + id + ".mp3";
    if (EsIdentificadorSimple(temaID) && EsIdentificadorSimple(id) && simple.size() <= kLargoMaximoNombre)
        return simple;
    return "m+" + Hash128(std::to_string(temaID.size()) + ":" + temaID + id) + ".mp3";
}

std::string CacheAudio::Ruta(const std::string& nombre) {
    const std::string& carpeta = platform::services().settings.data_dir;
    // Without a folder the path would be taken from the root.
    if (carpeta.empty() || !EsNombreDeCache(nombre)) return {};
    return carpeta + "/" + nombre;
}

bool CacheAudio::Existe(const std::string& nombre) {
    const std::string ruta = Ruta(nombre);
    struct stat st;
    return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CacheAudio::Guardar(const std::string& nombre, const std::vector<std::uint8_t>& bytes) {
    const std::string ruta = Ruta(nombre);
    if (ruta.empty()) {
        platform::log("No hay dónde guardar " + nombre);
        return false;
    }
    std::string error;
    if (!platform::AtomicFile::write_whole(ruta, bytes.data(), bytes.size(), &error)) {
        platform::log("No se pudo guardar " + nombre + ": " + error);
        return false;
    }
    return true;
}
