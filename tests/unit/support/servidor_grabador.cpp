/*
 * Runs an HTTP server on its own thread, on a loopback port the system picks, and stores each GET
 * or POST before answering it. Handlers and tests touch the list from different threads, so mutex_
 * guards it and readers get copies. The constructor returns once the server is running, so Base()
 * can be used at once.
 */
#include "support/servidor_grabador.h"

#include <cstdint>

ServidorGrabador::ServidorGrabador() {
    auto grabar = [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex_);
            peticiones_.push_back({req.method, req.path, req.body, req.headers});
        }
        if (req.path == "/foto.bmp")
            res.set_content(Bmp2x2(), "image/bmp");
        else
            res.set_content("{\"status\":\"ok\",\"data\":{}}", "application/json");
    };
    // One request per connection, so stopping never waits on an idle one.
    servidor_.set_keep_alive_max_count(1);
    servidor_.Get(".*", grabar);
    servidor_.Post(".*", grabar);
    // Binding before the thread starts means puerto_ is set before anyone can read it.
    puerto_ = servidor_.bind_to_any_port("127.0.0.1");
    hilo_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::yield();
}

ServidorGrabador::~ServidorGrabador() {
    // stop() makes listen_after_bind() return; without it the join would wait forever.
    servidor_.stop();
    hilo_.join();
}

std::vector<ServidorGrabador::Peticion> ServidorGrabador::Peticiones() const {
    std::lock_guard lock(mutex_);
    return peticiones_;
}

std::vector<ServidorGrabador::Peticion> ServidorGrabador::A(const std::string& ruta) const {
    std::vector<Peticion> r;
    // Peticiones() takes the lock itself; holding the non-recursive mutex here too would deadlock.
    for (auto& p : Peticiones())
        if (p.ruta == ruta) r.push_back(p);
    return r;
}

std::string ServidorGrabador::Bmp2x2() {
    std::string bmp = {'B', 'M'};
    auto u32 = [&](std::uint32_t v) {
        // Lowest byte first: 70 becomes 46 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) { bmp += char(v & 0xff), bmp += char(v >> 8); };
    // Headers take 14 + 40 = 54 bytes, then come two 8-byte rows.
    u32(54 + 16), u32(0), u32(54);
    u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
    // Two 3-byte pixels are padded from 6 to 8 bytes; the explicit length keeps the zero bytes.
    bmp += std::string("\xff\x00\x00" "\xff\xff\xff" "\x00\x00", 8);
    bmp += std::string("\x00\x00\xff" "\x00\xff\x00" "\x00\x00", 8);
    return bmp;
}
