/*
 * Turns a theme and meditation identifier pair into a file name, and that name into a path in the
 * data folder, then checks, writes, measures and deletes what lies there. Methods that take a name
 * go through Ruta, whose empty result stops them before they touch the disk. The sweep lists the
 * folder itself, so it applies the same name check to each entry once the suffix is cut off. The
 * only shared state is the data folder setting, read anew on each call, so it must be set first.
 */
#include "catalogue/cache_audio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/fnv_hash.h"
#include "platform/http_client.h"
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

// Prints the high 64 bits, then the low 64, each padded with zeros to 16 digits: always 32
// characters, plus the terminator that makes the buffer 33.
std::string Hash128(const std::string& texto) {
    platform::uint128 h = platform::FnvHash128{}.raw(texto).h;
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(h >> 64),
                  static_cast<unsigned long long>(h));
    return hex;
}

// Only what NombreArchivo produces: one path component, never "." or "..".
bool EsNombreDeCache(const std::string& nombre) {
    // With no slash in the accepted set and no leading dot, a name that passes cannot climb out of
    // the folder.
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
    // The separator and extension take 5 characters, so two plain identifiers may total 123 before
    // the name switches to the hashed form.
    if (EsIdentificadorSimple(temaID) && EsIdentificadorSimple(id) && simple.size() <= kLargoMaximoNombre)
        return simple;
    // For example, ("a/", "b") hashes "2:a/b" and ("a", "/b") hashes "1:a/b". The result is 2 + 32
    // + 4 = 38 characters whatever the input length, so it passes the name check.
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
        platform::warn("No se pudo guardar " + nombre + ": " + error);
        return false;
    }
    return true;
}

void CacheAudio::Borrar(const std::string& nombre) {
    const std::string ruta = Ruta(nombre);
    // A file that is already missing is no error here. Its part and validator stay;
    // BorrarConTemporales takes those too.
    if (!ruta.empty()) ::unlink(ruta.c_str());
}

namespace {

// The file, its part and the part's validator: everything a name stands for.
std::vector<std::string> RutasDe(const std::string& ruta) {
    const std::string parte = ruta + platform::AtomicFile::kPartSuffix;
    return {ruta, parte, parte + platform::HttpRequest::kResumeSuffix};
}

}  // namespace

std::int64_t CacheAudio::Tamano(const std::string& nombre) {
    const std::string ruta = Ruta(nombre);
    if (ruta.empty()) return 0;
    std::int64_t total = 0;
    for (const std::string& r : RutasDe(ruta)) {
        struct stat st;
        // lstat does not follow links, so only regular files in the folder itself count, and a
        // missing one adds nothing. With no finished file, a part of 3000 bytes and a validator of
        // 40 give 3040.
        if (::lstat(r.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += std::int64_t(st.st_size);
    }
    return total;
}

std::int64_t CacheAudio::BorrarConTemporales(const std::string& nombre) {
    const std::string ruta = Ruta(nombre);
    if (ruta.empty()) return 0;
    std::int64_t liberado = 0;
    for (const std::string& r : RutasDe(ruta)) {
        struct stat st;
        if (::lstat(r.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The size is added only once the file is really gone, and one failed removal does not
        // stop the others.
        if (::unlink(r.c_str()) == 0) liberado += std::int64_t(st.st_size);
    }
    return liberado;
}

int CacheAudio::BarrerTemporales() {
    namespace fs = std::filesystem;
    const std::string& carpeta = platform::services().settings.data_dir;
    if (carpeta.empty()) return 0;
    const std::string parte = platform::AtomicFile::kPartSuffix;
    const std::string reanudar = parte + platform::HttpRequest::kResumeSuffix;
    const auto limite = fs::file_time_type::clock::now() - std::chrono::hours(24 * 7);
    // The strict comparison refuses a name that is nothing but the suffix, so the base is never
    // empty.
    auto termina = [](const std::string& s, const std::string& fin) {
        return s.size() > fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
    };
    auto base = [](const std::string& s, const std::string& fin) { return s.substr(0, s.size() - fin.size()); };
    std::error_code ec;
    // Paths are gathered first and removed after the loop, so the folder does not change while it
    // is being listed.
    std::vector<fs::path> borrar;
    for (const auto& e : fs::directory_iterator(carpeta, ec)) {
        const std::string n = e.path().filename().string();
        const fs::path p = e.path();
        if (termina(n, ".tmp") && EsNombreDeCache(base(n, ".tmp"))) {
            borrar.push_back(p);
        } else if (termina(n, parte) && EsNombreDeCache(base(n, parte))) {
            std::error_code e2;
            const bool reanudable = fs::exists(p.string() + platform::HttpRequest::kResumeSuffix, e2);
            // A part with its validator is kept for a week after its last write. If that time
            // cannot be read, last_write_time returns the minimum value and the part counts as
            // old.
            if (!reanudable || fs::last_write_time(p, e2) < limite) borrar.push_back(p);
        } else if (termina(n, reanudar) && EsNombreDeCache(base(n, reanudar))) {
            std::error_code e2;
            // Cutting only the resume suffix leaves the path of the part; a validator goes when
            // that part no longer exists.
            if (!fs::exists(base(p.string(), platform::HttpRequest::kResumeSuffix), e2)) borrar.push_back(p);
        }
    }
    int n = 0;
    for (const fs::path& p : borrar) {
        std::error_code e2;
        // A part and its validator go together.
        if (fs::remove(p, e2)) ++n;
        // remove returns false for a file that is not there, so only real removals count: an old
        // part with its validator adds 2, an orphan part 1.
        if (termina(p.string(), parte) && fs::remove(p.string() + platform::HttpRequest::kResumeSuffix, e2)) ++n;
    }
    if (n > 0) platform::log("Temporales de audio borrados: " + std::to_string(n));
    return n;
}
