/*
 * Checks that one data folder admits a single running instance and that later starts pass their
 * request to it. The first object claims the folder and listens; the others find it taken and call
 * `hand_over`, which triggers the listener's callback. Destroying the first frees the folder.
 */
#include "platform/desktop/app/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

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

}  // namespace
