/*
 * Answers HTTP requests with whatever a handler returns, on a background thread that takes one
 * connection at a time. The constructor opens the port and starts the thread only when there is a
 * handler; the loop passes each connection to Atender, which reads, calls the handler and replies.
 * The handler runs on that thread, not the test's.
 */
#include "net/servidor_fijo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 is left for the kernel to fill in, and getsockname tells which it chose. On failure
// returns -1 and leaves `puerto` as it was.
int Escuchar(int& puerto) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
        close(s);
        return -1;
    }
    puerto = ntohs(a.sin_port);
    return s;
}

const char* Motivo(int estado) {
    switch (estado) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

ServidorFijo::ServidorFijo(Manejador manejador) : manejador_(std::move(manejador)) {
    socket_ = Escuchar(puerto_);
    if (!manejador_ || socket_ < 0) return;
    hilo_ = std::thread([this] {
        while (!parar_) {
            pollfd p{socket_, POLLIN, 0};
            // Waking every 50 ms lets the loop notice `parar_` when nobody connects.
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(socket_, nullptr, nullptr);
            if (c >= 0) Atender(c);
        }
    });
}

ServidorFijo::~ServidorFijo() {
    parar_ = true;
    // The thread still uses the socket, so it must end before the close.
    if (hilo_.joinable()) hilo_.join();
    if (socket_ >= 0) close(socket_);
}

void ServidorFijo::Atender(int c) {
    std::string datos;
    char buf[4096];
    std::size_t fin = std::string::npos, largo = 0;
    for (;;) {
        // Looks for the end of the headers until found once; without a Content-Length the body
        // counts as empty.
        if (fin == std::string::npos && (fin = datos.find("\r\n\r\n")) != std::string::npos) {
            auto p = datos.find("Content-Length: ");
            if (p != std::string::npos && p < fin) largo = std::stoul(datos.substr(p + 16));
        }
        if (fin != std::string::npos && datos.size() >= fin + 4 + largo) break;
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        datos.append(buf, std::size_t(n));
    }
    Peticion pet;
    auto esp1 = datos.find(' '), esp2 = datos.find(' ', esp1 + 1);
    if (esp1 != std::string::npos && esp2 != std::string::npos) {
        pet.metodo = datos.substr(0, esp1);
        pet.ruta = datos.substr(esp1 + 1, esp2 - esp1 - 1);
    }
    // Starts after the request line and keeps the last header's "\r\n".
    if (auto linea = datos.find("\r\n"); linea != std::string::npos && fin != std::string::npos && linea < fin)
        pet.cabeceras = datos.substr(linea + 2, fin - linea);
    if (fin != std::string::npos) pet.cuerpo = datos.substr(fin + 4);
    Respuesta r = manejador_(pet);
    std::string salida = "HTTP/1.1 " + std::to_string(r.estado) + " " + Motivo(r.estado) +
                         "\r\nContent-Type: " + r.tipo + "\r\nContent-Length: " + std::to_string(r.cuerpo.size()) +
                         "\r\n" + r.cabeceras + "Connection: close\r\n\r\n" + r.cuerpo;
    for (std::size_t hecho = 0; hecho < salida.size();) {
        // A client that hangs up half-way (an answer it caps) must not
        // take the test run down with SIGPIPE.
        ssize_t n = send(c, salida.data() + hecho, salida.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0) break;
        hecho += std::size_t(n);
    }
    close(c);
}

// Takes a free port and releases it at once, so connections there are refused.
int PuertoCerrado() {
    int puerto = 0;
    int s = Escuchar(puerto);
    close(s);
    return puerto;
}
