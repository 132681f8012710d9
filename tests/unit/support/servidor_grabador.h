#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback server that answers every request with 200 and keeps what it
// got, headers included, for tests that check what the app sent.
// `/foto.bmp` answers a 2 x 2 picture.
class ServidorGrabador {
public:
    struct Peticion {
        std::string metodo, ruta, cuerpo;
        httplib::Headers cabeceras;
        std::string Cabecera(const std::string& nombre) const {
            auto it = cabeceras.find(nombre);
            return it == cabeceras.end() ? std::string() : it->second;
        }
    };

    ServidorGrabador();
    ~ServidorGrabador();

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }
    std::vector<Peticion> Peticiones() const;
    // The requests to `ruta`, in the order they came.
    std::vector<Peticion> A(const std::string& ruta) const;

    static std::string Bmp2x2();

private:
    httplib::Server servidor_;
    int puerto_ = 0;
    std::thread hilo_;
    mutable std::mutex mutex_;
    std::vector<Peticion> peticiones_;
};
