// A vertical list whose rows come and go: the grid sizes the content to its
// rows and the view keeps it in range.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/grid_layout.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// Ten rows of 100 with 20 between them (1180 units) in a 1000-unit view.
class ListaQueCambia : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("L", [&](Node& root) {
            Node* view = root.add_child("Vista");
            view->rect = Rect::centered(0, 0, 800, 1000);
            view->add<Image>();
            sv = &view->add<ScrollView>();
            content = view->add_child("Contenido");
            content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 800, 0);
            sv->content = content;
            auto& grid = content->add<GridLayout>();
            grid.columns = 1;
            grid.cell_size = {800, 100};
            grid.spacing = {0, 20};
            grid.fit_height = true;
            for (int i = 0; i < 10; ++i) content->add_child("Fila" + std::to_string(i))->add<Image>();
        });
        tb.engine.load_screen("L");
        tb.step();
    }
    void Ocultar(int desde) {
        for (int i = desde; i < 10; ++i) content->find("Fila" + std::to_string(i))->set_active(false);
        tb.step();
    }
    // How far the content's top edge lies above the view's.
    float Desplazado() { return content->rect.anchored_position.y; }

    TestBackend tb;
    ScrollView* sv = nullptr;
    Node* content = nullptr;
};

TEST_F(ListaQueCambia, TheContentIsAsTallAsItsRowsAndScrollsOnlyWhileTheyDoNotFit) {
    EXPECT_FLOAT_EQ(content->size().y, 1180);
    EXPECT_TRUE(sv->enabled());
    Ocultar(8);
    EXPECT_FLOAT_EQ(content->size().y, 940);
    EXPECT_FALSE(sv->enabled());
    Ocultar(0);
    EXPECT_FLOAT_EQ(content->size().y, 0);
}

// Scrolled to the end, rows go: with rows still beyond the view the last
// one stays at its bottom; once they fit, the first one is back at the top.
TEST_F(ListaQueCambia, RowsThatGoWhileScrolledLeaveTheListInRange) {
    struct Caso {
        int quedan;
        float desplazado;
    } casos[] = {{10, 180}, {9, 60}, {8, 0}, {3, 0}};
    for (Caso k : casos) {
        SCOPED_TRACE(k.quedan);
        SetUp();
        sv->set_normalized_position({0, 0});
        ASSERT_FLOAT_EQ(Desplazado(), 180);
        Ocultar(k.quedan);
        EXPECT_FLOAT_EQ(Desplazado(), k.desplazado);
    }
}

}  // namespace
