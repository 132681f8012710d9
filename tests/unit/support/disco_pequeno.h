#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// A folder on a file system of its own, a few pages large, so a download
// into it really finds the disk full. It needs the right to mount (root);
// without it `listo()` is false and the test says why it skipped.
class DiscoPequeno {
public:
    explicit DiscoPequeno(const char* tamano = "64k") {
        std::string plantilla = (std::filesystem::temp_directory_path() / "velunora-disco-XXXXXX").string();
        if (!mkdtemp(plantilla.data())) {
            motivo_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        carpeta = plantilla;
        const std::string opciones = std::string("size=") + tamano + ",mode=0755";
        if (::mount("tmpfs", carpeta.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, opciones.c_str()) == 0)
            montado_ = true;
        else
            motivo_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
    }
    ~DiscoPequeno() {
        if (montado_) ::umount2(carpeta.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!carpeta.empty()) std::filesystem::remove(carpeta, ec);
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool listo() const { return montado_; }
    const std::string& motivo() const { return motivo_; }

    std::filesystem::path carpeta;

private:
    bool montado_ = false;
    std::string motivo_;
};
