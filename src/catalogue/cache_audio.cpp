#include "catalogue/cache_audio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log.h"
#include "platform/services.h"

namespace {

// Well under NAME_MAX, with room for the temporary suffix.
constexpr std::size_t kLargoMaximoNombre = 128;
constexpr const char* kSufijoTemporal = ".tmp";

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

bool EscribirTodo(int fd, const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t quedan = bytes.size();
    while (quedan > 0) {
        ssize_t n = ::write(fd, p, quedan);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        quedan -= std::size_t(n);
    }
    return true;
}

struct Fallo {
    const char* paso = nullptr;  // nullptr: everything went well
    int error = 0;
};

Fallo EscribirYRenombrar(const std::string& temporal, const std::string& ruta, const std::vector<std::uint8_t>& bytes) {
    // O_NOFOLLOW: a link left under the temporary name is not written through.
    int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return {"abrir", errno};
    Fallo fallo;
    if (!EscribirTodo(fd, bytes))
        fallo = {"escribir", errno};
    else if (::fsync(fd) != 0)
        fallo = {"volcar", errno};
    // A failed close can be the first news of a failed write.
    if (::close(fd) != 0 && !fallo.paso) fallo = {"cerrar", errno};
    if (!fallo.paso && ::rename(temporal.c_str(), ruta.c_str()) != 0) fallo = {"renombrar", errno};
    return fallo;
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
    const std::string temporal = ruta + kSufijoTemporal;
    const Fallo fallo = EscribirYRenombrar(temporal, ruta, bytes);
    if (fallo.paso) {
        ::unlink(temporal.c_str());
        platform::log("No se pudo " + std::string(fallo.paso) + " " + nombre + ": " + std::strerror(fallo.error));
        return false;
    }
    // The rename lasts only once the folder's entry is on the disk too.
    int dir = ::open(platform::services().settings.data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
