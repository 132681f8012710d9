#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The meditations' MP3 files in the app's data folder. Theme and meditation
// identifiers come from the server, so a file name made from them must never
// leave the folder or name anything but a cache file:
//   - identifiers both non-empty and made only of letters, digits, '-' and
//     '_', the name at most 128 bytes long, give temaID + "_" + id + ".mp3";
//   - any other pair gives "m+" followed by the 128-bit FNV-1a hash, in hex,
//     of the length of temaID in decimal, ':', temaID and id. The '+' never
//     appears in the first form, so the two forms never meet, and the length
//     keeps ("a/", "b") apart from ("a", "/b").
class CacheAudio {
public:
    static std::string NombreArchivo(const std::string& temaID, const std::string& id);

    // A cached file of that name is in the data folder.
    static bool Existe(const std::string& nombre);

    // Writes the whole file the way a download stores it (platform::AtomicFile),
    // so an interrupted write never leaves a part of a file under the cache
    // name. False when the file could not be written (the earlier file, if
    // any, stays as it was).
    static bool Guardar(const std::string& nombre, const std::vector<std::uint8_t>& bytes);

    // Removes a cached file that cannot be used.
    static void Borrar(const std::string& nombre);

    // Bytes on disk under that name: the file, and what a download of it
    // has received so far (its part and the part's validator).
    static std::int64_t Tamano(const std::string& nombre);
    // Removes the file with its part and validator, freeing what Tamano
    // counts. Returns the bytes freed.
    static std::int64_t BorrarConTemporales(const std::string& nombre);

    // Removes what interrupted writes and downloads left in the data folder
    // and nothing can use any more: parts without the validator to resume
    // them, parts older than a week, and the temporary files of earlier
    // versions. Only names this cache can have made are touched. Returns how
    // many files went.
    static int BarrerTemporales();

    // folder + "/" + nombre; empty without a data folder or for a name that
    // NombreArchivo cannot have made.
    static std::string Ruta(const std::string& nombre);
};
