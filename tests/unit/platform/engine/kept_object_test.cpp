/*
 * Checks a holder that makes one component on first request, then hands out that same one, its
 * node kept under the engine's kept root so that loading a screen leaves it in place. The tests
 * share the holder and the backend through the fixture and follow an object from creation, through
 * destruction, to its replacement.
 */
#include "platform/engine/kept_object.h"

#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/testing/test_backend.h"

namespace {

struct Servicio : platform::Component {};

class KeptObjectTest : public ::testing::Test {
protected:
    platform::testing::TestBackend tb;
    platform::KeptObject<Servicio> kept;
};

TEST_F(KeptObjectTest, OneComponentKeptAcrossLoads) {
    EXPECT_EQ(kept.get(), nullptr);
    EXPECT_FALSE(kept.watch().alive());
    Servicio& s = kept.get_or_create("Servicio");
    EXPECT_EQ(&kept.get_or_create("Servicio"), &s);
    tb.engine.register_screen("X", [](platform::Node&) {});
    tb.engine.load_screen("X");
    tb.step(2);
    EXPECT_EQ(kept.get(), &s);
    EXPECT_EQ(tb.engine.kept_root().find("Servicio"), &s.node());
}

TEST_F(KeptObjectTest, ADestroyedObjectIsReplacedAtOnce) {
    Servicio& viejo = kept.get_or_create("Servicio");
    platform::Watch w = viejo.watch();
    viejo.node().destroy();
    // Still alive until the frame ends, yet no longer handed out.
    EXPECT_TRUE(w.alive());
    EXPECT_EQ(kept.get(), nullptr);
    Servicio& nuevo = kept.get_or_create("Servicio");
    EXPECT_NE(&nuevo, &viejo);
    tb.step();
    EXPECT_FALSE(w.alive());
    EXPECT_EQ(kept.get(), &nuevo);
    // The frame that ended the old object also took its node away, so the root holds the
    // replacement alone.
    EXPECT_EQ(tb.engine.kept_root().children().size(), 1u);
}

TEST_F(KeptObjectTest, AMakerThatFailsLeavesNothing) {
    EXPECT_EQ(kept.get_or_make([]() -> Servicio* { return nullptr; }), nullptr);
    Servicio* s = kept.get_or_make([] { return &platform::engine().create_object("Hecho")->add<Servicio>(); });
    ASSERT_NE(s, nullptr);
    // This maker would give null, so getting s back shows that a live object wins over the maker.
    EXPECT_EQ(kept.get_or_make([]() -> Servicio* { return nullptr; }), s);
    EXPECT_EQ(tb.engine.kept_root().find("Hecho"), &s->node());
}

}  // namespace
