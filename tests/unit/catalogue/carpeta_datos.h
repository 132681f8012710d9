#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

// A fresh sandbox folder with the app's data folder inside it, installed as
// services().settings.data_dir for the object's lifetime. The sandbox shows
// whether anything was written next to the data folder instead of into it.
class CarpetaDatos {
public:
    CarpetaDatos() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "velunora-cache-XXXXXX").string();
        if (!mkdtemp(plantilla.data())) ADD_FAILURE() << "mkdtemp";
        caja = plantilla;
        // Another user must be able to reach the data folder (SoloLectura).
        std::filesystem::permissions(caja, std::filesystem::perms(0755));
        datos = caja / "datos";
        std::filesystem::create_directory(datos);
        anterior_ = platform::services().settings.data_dir;
        platform::services().settings.data_dir = datos.string();
    }
    ~CarpetaDatos() {
        platform::services().settings.data_dir = anterior_;
        std::error_code ec;
        std::filesystem::permissions(datos, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(caja, ec);
    }
    CarpetaDatos(const CarpetaDatos&) = delete;
    CarpetaDatos& operator=(const CarpetaDatos&) = delete;

    static std::set<std::string> Nombres(const std::filesystem::path& carpeta) {
        std::set<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(carpeta)) n.insert(e.path().filename().string());
        return n;
    }
    static std::vector<std::uint8_t> Leer(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path caja;
    std::filesystem::path datos;

private:
    std::string anterior_;
};

// Makes the data folder read-only for the scope. Root ignores permissions,
// so under root the whole process (the HTTP client's thread writes the
// downloads) also runs as "nobody" meanwhile.
class SoloLectura {
public:
    explicit SoloLectura(const std::filesystem::path& carpeta) {
        std::filesystem::permissions(carpeta, std::filesystem::perms(0555));
        if (geteuid() == 0 && seteuid(65534) == 0) como_otro_ = true;
    }
    ~SoloLectura() {
        if (como_otro_ && seteuid(0) != 0) ADD_FAILURE() << "seteuid(0)";
    }
    SoloLectura(const SoloLectura&) = delete;
    SoloLectura& operator=(const SoloLectura&) = delete;

private:
    bool como_otro_ = false;
};
