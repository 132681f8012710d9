/*
 * Draws small scenes with the real renderer into a memory surface and reads single pixels back. A
 * test passes a scene builder to draw(), which loads it as a screen, steps the engine once and
 * renders; px() then turns canvas points into pixels and at() reads them, so both are useful only
 * after draw(). Canvas y grows upwards and pixel y downwards, and the two differ by a factor of
 * ten. Expected colours count on a black background wherever nothing is drawn.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/renderer.h"
#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::ContentResources;
using platform::testing::TestBackend;

namespace {

// Channels are 0 to 255. They are ints, not bytes, so differences and tolerances cannot wrap.
struct Rgb {
    int r, g, b;
};

// A 192 x 192 pixel screen: 0.1 pixels per layout unit, the canvas 1920
// units square, drawn by the software renderer into a surface we can read.
class RendererTest : public ::testing::Test {
protected:
    static constexpr int kSide = 192;

    // The process id in the folder name keeps test processes running at the same time apart. The
    // screen size is set before anything is drawn because px() depends on it. EXPECT is used for
    // the renderer check because a gtest ASSERT returns from the function, which a constructor
    // does not allow.
    RendererTest() : dir(std::filesystem::temp_directory_path() / ("renderer_test_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir / "img");
        resources = std::make_unique<ContentResources>(dir.string());
        tb.engine.set_screen_size(kSide, kSide);
        surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        std::string error;
        renderer = Renderer::create(sdl, *resources, error);
        EXPECT_TRUE(renderer) << error;
    }
    // The order matters: the Renderer works through sdl and must go first, and sdl draws into the
    // surface, so the surface is freed last. Removing the folder keeps files written by one test
    // from reaching the next.
    ~RendererTest() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        std::filesystem::remove_all(dir);
    }

    // Can be called repeatedly in one test: the name "R" is registered again and the new screen
    // loaded. The step comes before drawing so that the screen is built by then. Node pointers
    // taken inside build stay usable after the call, as the screen remains loaded.
    void draw(std::function<void(Node&)> build) {
        tb.engine.register_screen("R", std::move(build));
        tb.engine.load_screen("R");
        tb.step();
        renderer->draw(tb.engine);
    }
    // Pixel coordinates, y down.
    Rgb at(int x, int y) const {
        // pitch counts bytes, and a row may be longer than its pixels, so the row is found with a
        // byte pointer and only then indexed in 32-bit pixels. There is no bounds check: x and y
        // must lie within 0 to kSide - 1.
        Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    // Where a canvas point lands.
    std::pair<int, int> px(float cx, float cy) const {
        // Fractions are cut off, not rounded. Canvas (300, 300) gives pixel (30, 162), since y is
        // flipped: 192 - 30.
        Vec2 p = tb.engine.canvas_to_pixel({cx, cy});
        return {int(p.x), int(p.y)};
    }

    // A node of w x h units whose centre is at canvas (cx, cy).
    static Node* box(Node& parent, const char* name, float cx, float cy, float w, float h) {
        // The anchor is the parent's lower-left corner, so cx and cy are canvas coordinates only
        // for children of the root; under another node they count from that node's corner.
        Node* n = parent.add_child(name);
        n->rect = Rect::at({0, 0}, {0.5f, 0.5f}, cx, cy, w, h);
        return n;
    }

    TestBackend tb;
    std::filesystem::path dir;
    std::unique_ptr<ContentResources> resources;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// The argument is evaluated once, into c_, and its source text goes into the failure message. The
// tolerance of 3 per channel absorbs rounding in blending. It is a macro so that failures name the
// calling test's own line.
#define EXPECT_RGB(actual, R, G, B)                                   \
    do {                                                              \
        Rgb c_ = (actual);                                            \
        EXPECT_NEAR(c_.r, R, 3) << "at " #actual;                     \
        EXPECT_NEAR(c_.g, G, 3) << "at " #actual;                     \
        EXPECT_NEAR(c_.b, B, 3) << "at " #actual;                     \
    } while (0)

}  // namespace

TEST_F(RendererTest, PlainRotatedHalfAlphaAndFilledRectangles) {
    draw([](Node& root) {
        box(root, "Red", 300, 300, 400, 400)->add<Image>(Color{1, 0, 0, 1});
        Node* green = box(root, "Green", 1400, 1400, 400, 400);
        green->rect.rotation.z = 45;
        green->add<Image>(Color{0, 1, 0, 1});
        Node* faded = box(root, "Faded", 1400, 300, 400, 400);
        faded->add<Group>().alpha = 0.5f;
        // The position and size given to box() are replaced at once: the stretched rect takes its
        // size from Faded. The picture sits on a child to show that a group's alpha reaches its
        // descendants, 0.5 * 255 giving about 128.
        box(*faded, "Blue", 0, 0, 400, 400)->rect = Rect::stretch();
        faded->find("Blue")->add<Image>(Color{0, 0, 1, 1});
        Image& bar = box(root, "Bar", 960, 960, 800, 100)->add<Image>(Color{1, 1, 1, 1});
        bar.fill_amount = 0.5f;
    });
    auto [rx, ry] = px(300, 300);
    EXPECT_RGB(at(rx, ry), 255, 0, 0);
    // The square is 40 pixels wide, so its edge is 20 from the centre and 25 is outside.
    EXPECT_RGB(at(rx + 25, ry), 0, 0, 0);

    // Rotated 45 degrees: a point 18 px along both axes from the centre lies
    // outside the diamond, one 25 px along x lies inside it.
    auto [gx, gy] = px(1400, 1400);
    EXPECT_RGB(at(gx, gy), 0, 255, 0);
    // Each of these two points would give the opposite answer without the rotation. The half side
    // is 20 pixels and the half diagonal about 28.3; (18, 18) is about 25.5 along a side's normal,
    // beyond 20, while (25, 0) is short of the corner.
    EXPECT_RGB(at(gx + 18, gy + 18), 0, 0, 0);
    EXPECT_RGB(at(gx + 25, gy), 0, 255, 0);

    auto [bx, by] = px(1400, 300);
    EXPECT_RGB(at(bx, by), 0, 0, 128);

    // The bar spans canvas x 560..1360; half of it is filled.
    auto [lx, ly] = px(760, 960);
    auto [hx, hy] = px(1160, 960);
    EXPECT_RGB(at(lx, ly), 255, 255, 255);
    EXPECT_RGB(at(hx, hy), 0, 0, 0);
}

TEST_F(RendererTest, NestedRotationAndScaleLandWhereTheEngineSaysTheyDo) {
    Node* leaf = nullptr;
    draw([&](Node& root) {
        Node* outer = box(root, "Outer", 960, 960, 800, 400);
        outer->rect.rotation.z = 90;
        outer->rect.local_scale = {0.5f, 2, 1};
        outer->rect.pivot = {0.25f, 0.5f};
        Node* inner = outer->add_child("Inner");
        inner->rect = Rect::at({1, 1}, {0, 1}, -100, -50, 100, 100);
        leaf = inner;
        inner->add<Image>(Color{1, 1, 0, 1});
    });
    // Local coordinates start at the pivot, so the centre is offset by (0.5 - pivot) * size. With
    // pivot (0, 1) and size 100 that is (50, -50). The engine's own transform then says where the
    // renderer should have put it.
    Vec2 centre = leaf->local_to_canvas().apply(
        {(0.5f - leaf->rect.pivot.x) * leaf->size().x, (0.5f - leaf->rect.pivot.y) * leaf->size().y});
    auto [x, y] = px(centre.x, centre.y);
    EXPECT_RGB(at(x, y), 255, 255, 0);
    // The centre alone would also match with a wrong scale or size, so the drawn area is counted
    // too. The margin of 30 allows for edges that fall between pixels.
    int yellow = 0;
    for (int py = 0; py < kSide; ++py)
        for (int pxl = 0; pxl < kSide; ++pxl) yellow += at(pxl, py).r > 128;
    // 100 x 100 units scaled by 0.5 and 2: about 5 x 20 pixels.
    EXPECT_NEAR(yellow, 100, 30);
}

TEST_F(RendererTest, ScrollViewClipsItsContent) {
    draw([](Node& root) {
        Node* view = box(root, "View", 960, 960, 600, 600);
        Node* content = view->add_child("Content");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 1200, 1600);
        content->add<Image>(Color{1, 1, 0, 1});
        view->add<ScrollView>().content = content;
        // Added after the view, so it is drawn after it; a clip rectangle left set would hide it.
        box(root, "After", 1700, 1700, 100, 100)->add<Image>(Color{0, 1, 1, 1});
    });
    auto [cx, cy] = px(960, 960);
    EXPECT_RGB(at(cx, cy), 255, 255, 0);
    // The content is wider than the viewport (clipped at x = 660 and 1260)
    // and reaches below it (clipped at y = 660).
    auto [ox, oy] = px(1300, 960);
    EXPECT_RGB(at(ox, oy), 0, 0, 0);
    auto [dx, dy] = px(960, 600);
    EXPECT_RGB(at(dx, dy), 0, 0, 0);
    // Clipping ends with the scroll view.
    auto [ax, ay] = px(1700, 1700);
    EXPECT_RGB(at(ax, ay), 0, 255, 255);
}

TEST_F(RendererTest, RoundedCornersPressedButtonsAndRuntimePixels) {
    auto pixels = std::make_shared<PixelImage>();
    pixels->width = pixels->height = 2;
    // Rows top to bottom: red, green / blue, white.
    pixels->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    draw([&](Node& root) {
        box(root, "Round", 400, 1500, 600, 600)->add<Image>(Color{1, 1, 1, 1}, 200);
        Node* btn = box(root, "Btn", 1500, 1500, 400, 400);
        btn->add<Image>(Color{1, 1, 1, 1});
        btn->add<Button>().pressed = true;
        box(root, "Pic", 960, 400, 400, 400)->add<Image>(Sprite{"", pixels});
    });
    auto [rx, ry] = px(400, 1500);
    EXPECT_RGB(at(rx, ry), 255, 255, 255);
    // The square's corner is at (100, 1800) and the arc's centre at (300, 1600). This point is 180
    // away on both axes, about 255 in all, beyond the radius of 200.
    auto [kx, ky] = px(120, 1780);  // the rounded-off top-left corner
    EXPECT_RGB(at(kx, ky), 0, 0, 0);
    auto [ex, ey] = px(120, 1500);  // the straight left edge
    EXPECT_RGB(at(ex, ey), 255, 255, 255);

    auto [bx, by] = px(1500, 1500);
    Rgb pressed = at(bx, by);
    // A pressed button darkens its white image. The bounds only ask for a visible change that is
    // not too strong, leaving the exact tint free.
    EXPECT_LT(pressed.r, 230);
    EXPECT_GT(pressed.r, 150);

    // Centres of the top-left and bottom-right quarters of the picture. They show that the first
    // row of rgba is drawn at the top. The loose limits leave room for filtering between the four
    // enlarged pixels.
    auto [tl_x, tl_y] = px(860, 500);
    auto [br_x, br_y] = px(1060, 300);
    EXPECT_GT(at(tl_x, tl_y).r, 200);
    EXPECT_LT(at(tl_x, tl_y).g, 60);
    EXPECT_GT(at(br_x, br_y).g, 200);
    EXPECT_GT(at(br_x, br_y).b, 200);
}

TEST_F(RendererTest, PillsShowNoSeamAtAnySubpixelOffset) {
    // A pill's slices meet across its middle; whatever fraction of a pixel
    // that falls on, no row of background may show through.
    for (float offset : {0.0f, 2.5f, 5.0f, 7.5f}) {
        // The offsets are 0 to 0.75 of a pixel. The radius is half the height, so the corner
        // slices meet in the middle with no straight part between them.
        draw([&](Node& root) {
            box(root, "Pill", 960, 960 + offset, 1200, 375)->add<Image>(Color{1, 1, 1, 1}, 187.5f);
        });
        // 170 of the 187.5 units of half height are sampled, which leaves out the soft outer edge.
        // The larger canvas y gives the smaller row, hence top. Column x - 30 is another sample
        // within the straight part.
        auto [x, top] = px(960, 960 + offset + 170);
        int bottom = px(960, 960 + offset - 170).second;
        for (int y = top; y <= bottom; ++y) {
            EXPECT_EQ(at(x, y).r, 255) << "row " << y << " at offset " << offset;
            EXPECT_EQ(at(x - 30, y).r, 255) << "row " << y << " at offset " << offset;
        }
    }
}

TEST_F(RendererTest, OpaquePicturesStillFadeUnderGroups) {
    // Opaque pictures skip blending at full alpha; the same picture faded in
    // the same frame, before or after, must still blend.
    auto red = std::make_shared<PixelImage>();
    red->width = red->height = 1;
    red->rgba = {255, 0, 0, 255};
    draw([&](Node& root) {
        // The two outer pictures are faded and the inner two are not, so the frame goes from faded
        // to opaque and back with one shared image. A blend setting carried over from the previous
        // picture would show in either direction.
        const float xs[4] = {300, 800, 1300, 1700};
        for (int i = 0; i < 4; ++i) {
            Node* n = box(root, "Pic", xs[i], 960, 300, 300);
            n->add<Image>(Sprite{"", red});
            if (i == 0 || i == 3) n->add<Group>().alpha = 0.5f;
        }
    });
    const float xs[4] = {300, 800, 1300, 1700};
    const int expected[4] = {128, 255, 255, 128};
    for (int i = 0; i < 4; ++i) {
        auto [x, y] = px(xs[i], 960);
        EXPECT_RGB(at(x, y), expected[i], 0, 0);
    }
}

TEST_F(RendererTest, SvgFilesDrawAtTheirSizeAndKeepAspect) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before draw() needs it. The sprite's name is relative to dir, the root given to the
    // resources.
    std::ofstream(dir / "img" / "tall.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
           "<rect width='10' height='20' fill='#ff00ff'/></svg>";
    draw([](Node& root) {
        Image& img = box(root, "Tall", 960, 960, 800, 800)->add<Image>(Sprite::named("img/tall.svg"));
        img.preserve_aspect = true;
    });
    auto [cx, cy] = px(960, 960);
    EXPECT_RGB(at(cx, cy), 255, 0, 255);
    // Fitted into the square: 400 units wide, so nothing at 300 units off centre.
    auto [sx, sy] = px(1260, 960);
    EXPECT_RGB(at(sx, sy), 0, 0, 0);
    // At full height the picture spans y 560 to 1360, so a point 340 above the centre is still
    // covered.
    auto [tx, ty] = px(960, 1300);
    EXPECT_RGB(at(tx, ty), 255, 0, 255);
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectAlignedAndTinted) {
    draw([](Node& root) {
        Node* t = box(root, "Label", 960, 960, 1600, 600);
        Text& text = t->add<Text>("Hola ángel", 300, Color{1, 0.5f, 0, 1}, HAlign::Left);
        text.valign = VAlign::Top;
    });
    // Ink lies only in the rect's upper-left part, and it is orange.
    auto [x0, y0] = px(160, 1260);
    int x1 = px(1760, 660).first;
    int ink = 0, stray = 0, max_red = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            Rgb c = at(x, y);
            // Skips the background and the faintest edge pixels, which would otherwise count as
            // stray ink.
            if (c.r < 40) continue;
            bool inside = x >= x0 && x < x1 && y >= y0 && y < y0 + 45;
            (inside ? ink : stray)++;
            max_red = std::max(max_red, c.r);
            if (c.r > 200) {
                // Smoothed edges over black scale red and green alike, so green stays half of red
                // at partial coverage too.
                EXPECT_NEAR(c.g, c.r / 2, 12) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 60);
    EXPECT_EQ(stray, 0);
    EXPECT_GT(max_red, 240);
}

TEST_F(RendererTest, TextWrapsAtTheRectWidthWithLineSpacing) {
    TextStyle style;
    style.size_px = 30;
    style.wrap_px = 200;
    style.line_px = 36;
    auto lines = renderer->texts().break_lines("una frase que no cabe en una sola línea\n\nfin", style);
    // At least two lines from the wrapped sentence, then the empty line and "fin".
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "fin");
    TextureRef two = renderer->texts().text("a\nb", style);
    style.line_px = 60;
    TextureRef spaced = renderer->texts().text("a\nb", style);
    // Two lines have one step between them, so the height grows by 60 - 36 = 24 once, not once per
    // line.
    EXPECT_EQ(spaced.height - two.height, 24);
    // One long word is cut between characters rather than overflowing.
    style.wrap_px = 60;
    for (const std::string& l : renderer->texts().break_lines("supercalifragilístico", style)) {
        EXPECT_FALSE(l.empty());
    }
    EXPECT_GT(renderer->texts().break_lines("supercalifragilístico", style).size(), 2u);
}

TEST_F(RendererTest, ScreenshotSavesTheDrawnFrame) {
    draw([](Node& root) { box(root, "Red", 300, 300, 400, 400)->add<Image>(Color{1, 0, 0, 1}); });
    std::string file = (dir / "shot.png").string();
    // save_png returns an empty string on success and an error text otherwise.
    ASSERT_EQ(renderer->save_png(file), "");
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, kSide);
    EXPECT_EQ(png->h, kSide);
    // The loaded PNG may use another pixel layout; converting makes the 32-bit read below valid.
    // The mask then drops the alpha byte.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    auto [x, y] = px(300, 300);
    Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch)[x];
    EXPECT_EQ(p & 0xffffff, 0xff0000u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(png);
    EXPECT_NE(renderer->save_png((dir / "missing" / "x.png").string()), "");
}
