#include "platform/desktop/app/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/carpeta_datos.h"

using platform::SingleInstance;

namespace {

// Polls for up to 200 × 10 ms, about two seconds, since the callback may run after `hand_over`
// returns. A count above `want` also passes.
bool eventually(const std::atomic<int>& n, int want) {
    for (int i = 0; i < 200 && n.load() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return n.load() >= want;
}

TEST(SingleInstance, ASecondStartOnTheSameFolderHandsOverToTheFirst) {
    CarpetaDatos carpeta;
    // Declared outside the block so it outlives the listener that refers to it, and atomic because
    // the callback may run on another thread.
    std::atomic<int> asked{0};
    {
        SingleInstance first(carpeta.datos.string());
        ASSERT_TRUE(first.first());
        first.listen([&asked] { ++asked; });

        SingleInstance second(carpeta.datos.string());
        EXPECT_FALSE(second.first());
        EXPECT_TRUE(second.hand_over());
        EXPECT_TRUE(eventually(asked, 1));
        // The same folder by another spelling is the same folder.
        SingleInstance third((carpeta.datos / "." ).string());
        EXPECT_FALSE(third.first());
        EXPECT_TRUE(third.hand_over());
        EXPECT_TRUE(eventually(asked, 2));

        // Another folder is another app.
        std::filesystem::create_directory(carpeta.caja / "otra");
        SingleInstance other((carpeta.caja / "otra").string());
        EXPECT_TRUE(other.first());
    }
    // The first gone, the next start is the first.
    SingleInstance next(carpeta.datos.string());
    EXPECT_TRUE(next.first());
    EXPECT_FALSE(SingleInstance(carpeta.datos.string()).hand_over());  // nobody listens yet
    EXPECT_EQ(asked.load(), 2);
}

// A local client of the same user that connects to the guard's socket and
// then says nothing.
class ClienteMudo {
public:
    explicit ClienteMudo(const std::string& nombre) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + 1, nombre.data(), std::min(nombre.size(), sizeof a.sun_path - 2));
        const auto len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + nombre.size());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), len) != 0) Soltar();
    }
    ~ClienteMudo() { Soltar(); }
    void Soltar() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool conectado() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// An idle client must neither keep the app from ending nor keep a later
// start from being heard (and told the truth about it).
TEST(SingleInstance, AClientThatSaysNothingHoldsNothingUp) {
    CarpetaDatos carpeta;
    std::atomic<int> asked{0};
    SingleInstance first(carpeta.datos.string());
    ASSERT_TRUE(first.first());
    first.listen([&asked] { ++asked; });
    ClienteMudo mudo(first.socket_name());
    ASSERT_TRUE(mudo.conectado());

    SingleInstance second(carpeta.datos.string());
    EXPECT_TRUE(second.hand_over());
    // Its answer comes once the request was heard, not before.
    EXPECT_EQ(asked.load(), 1);

    ClienteMudo otro(first.socket_name());
    auto parado = std::async(std::launch::async, [&first] { first.stop(); });
    const bool a_tiempo = parado.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(a_tiempo) << "stop() waits for an idle client";
    // Let a stuck listener go, so the test ends either way.
    otro.Soltar();
    mudo.Soltar();
    parado.wait();
    // Stopped, nobody hears a later start, and it says so.
    EXPECT_FALSE(second.hand_over());
    EXPECT_EQ(asked.load(), 1);
}

}  // namespace
