#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A bare loopback HTTP/1.1 responder for answers the project's server does
// not give (an empty 200, a Base64 body, a picture) and for a server that
// takes connections and never answers. One request per connection.
class ServidorFijo {
public:
    struct Peticion {
        std::string metodo, ruta, cuerpo;
        // The header lines as they came, each ending in "\r\n".
        std::string cabeceras;
    };
    struct Respuesta {
        Respuesta(int e = 200, std::string t = "text/plain", std::string c = {}, std::string h = {})
            : estado(e), tipo(std::move(t)), cuerpo(std::move(c)), cabeceras(std::move(h)) {}
        int estado;
        std::string tipo;
        std::string cuerpo;
        // More header lines, each ending in "\r\n".
        std::string cabeceras;
    };
    using Manejador = std::function<Respuesta(const Peticion&)>;

    // Without a handler, connections are accepted by the kernel and never
    // read or answered.
    explicit ServidorFijo(Manejador manejador = nullptr);
    ~ServidorFijo();

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

private:
    void Atender(int conexion);

    Manejador manejador_;
    int socket_ = -1;
    int puerto_ = 0;
    std::atomic<bool> parar_{false};
    std::thread hilo_;
};

// A loopback port on which nothing listens.
int PuertoCerrado();
