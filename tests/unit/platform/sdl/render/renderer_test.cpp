#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/render/renderer.h"
#include "platform/engine/armature.h"
#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::FileResources;
using platform::testing::TestBackend;

namespace {

struct Rgb {
    int r, g, b;
};

// A 192 x 192 pixel screen unless a test opens another: 0.1 pixels per
// layout unit, the canvas 1920 units square, drawn by the software renderer
// into a surface we can read.
class RendererTest : public ::testing::Test {
protected:
    static constexpr int kSide = 192;

    RendererTest() : dir(std::filesystem::temp_directory_path() / ("renderer_test_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir / "img");
        resources = std::make_unique<FileResources>(dir.string());
        open(kSide, kSide, *resources);
    }
    ~RendererTest() override {
        close();
        std::filesystem::remove_all(dir);
    }

    // A fresh w x h target whose pictures come from `pictures`.
    void open(int w, int h, Resources& pictures) {
        close();
        tb.engine.set_screen_size(w, h);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        std::string error;
        renderer = Renderer::create(sdl, pictures, error);
        ASSERT_TRUE(renderer) << error;
    }
    void close() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }

    void draw(std::function<void(Node&)> build) {
        tb.engine.register_screen("R", std::move(build));
        tb.engine.load_screen("R");
        tb.step();
        renderer->draw(tb.engine);
    }
    // Pixel coordinates, y down.
    Rgb at(int x, int y) const {
        Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    // Where a canvas point lands.
    std::pair<int, int> px(float cx, float cy) const {
        Vec2 p = tb.engine.canvas_to_pixel({cx, cy});
        return {int(p.x), int(p.y)};
    }

    // A node of w x h units whose centre is at canvas (cx, cy).
    static Node* box(Node& parent, const char* name, float cx, float cy, float w, float h) {
        Node* n = parent.add_child(name);
        n->rect = Rect::at({0, 0}, {0.5f, 0.5f}, cx, cy, w, h);
        return n;
    }

    TestBackend tb;
    std::filesystem::path dir;
    std::unique_ptr<FileResources> resources;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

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
        box(*faded, "Blue", 0, 0, 400, 400)->rect = Rect::stretch();
        faded->find("Blue")->add<Image>(Color{0, 0, 1, 1});
        Image& bar = box(root, "Bar", 960, 960, 800, 100)->add<Image>(Color{1, 1, 1, 1});
        bar.fill_amount = 0.5f;
    });
    auto [rx, ry] = px(300, 300);
    EXPECT_RGB(at(rx, ry), 255, 0, 0);
    EXPECT_RGB(at(rx + 25, ry), 0, 0, 0);

    // Rotated 45 degrees: a point 18 px along both axes from the centre lies
    // outside the diamond, one 25 px along x lies inside it.
    auto [gx, gy] = px(1400, 1400);
    EXPECT_RGB(at(gx, gy), 0, 255, 0);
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
    Vec2 centre = leaf->local_to_canvas().apply(
        {(0.5f - leaf->rect.pivot.x) * leaf->size().x, (0.5f - leaf->rect.pivot.y) * leaf->size().y});
    auto [x, y] = px(centre.x, centre.y);
    EXPECT_RGB(at(x, y), 255, 255, 0);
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
    auto [kx, ky] = px(120, 1780);  // the rounded-off top-left corner
    EXPECT_RGB(at(kx, ky), 0, 0, 0);
    auto [ex, ey] = px(120, 1500);  // the straight left edge
    EXPECT_RGB(at(ex, ey), 255, 255, 255);

    auto [bx, by] = px(1500, 1500);
    Rgb pressed = at(bx, by);
    EXPECT_LT(pressed.r, 230);
    EXPECT_GT(pressed.r, 150);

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
        draw([&](Node& root) {
            box(root, "Pill", 960, 960 + offset, 1200, 375)->add<Image>(Color{1, 1, 1, 1}, 187.5f);
        });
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
            if (c.r < 40) continue;
            bool inside = x >= x0 && x < x1 && y >= y0 && y < y0 + 45;
            (inside ? ink : stray)++;
            max_red = std::max(max_red, c.r);
            if (c.r > 200) {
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
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "fin");
    TextureRef two = renderer->texts().text("a\nb", style);
    style.line_px = 60;
    TextureRef spaced = renderer->texts().text("a\nb", style);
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
    ASSERT_EQ(renderer->save_png(file), "");
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, kSide);
    EXPECT_EQ(png->h, kSide);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    auto [x, y] = px(300, 300);
    Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch)[x];
    EXPECT_EQ(p & 0xffffff, 0xff0000u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(png);
    EXPECT_NE(renderer->save_png((dir / "missing" / "x.png").string()), "");
}

namespace {

// Quadrants, top to bottom: red, green / blue, white, inside a clear margin
// of 15 % on every side (so only the middle is worth drawing).
std::shared_ptr<PixelImage> quadrants(int w, int h) {
    auto img = std::make_shared<PixelImage>();
    img->width = w;
    img->height = h;
    img->rgba.assign(std::size_t(w) * h * 4, 0);
    for (int y = h * 15 / 100; y < h * 85 / 100; ++y)
        for (int x = w * 15 / 100; x < w * 85 / 100; ++x) {
            bool right = x >= w / 2, bottom = y >= h / 2;
            std::uint8_t* p = &img->rgba[(std::size_t(y) * w + x) * 4];
            p[0] = right == bottom ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    return img;
}

// Where a point of a node's rectangle lands, given as fractions of its
// width from the left and of its height from the top.
std::pair<int, int> pixel_of(const Engine& engine, const Node& n, float fx, float fy) {
    Vec2 size = n.size(), pivot = n.rect.pivot;
    Vec2 local{(fx - pivot.x) * size.x, (1 - fy - pivot.y) * size.y};
    Vec2 p = engine.canvas_to_pixel(n.local_to_canvas().apply(local));
    return {int(std::floor(p.x)), int(std::floor(p.y))};
}

// A rotated picture of 1000 x 1340 px with a 1024 x 1372 texture: as just
// two triangles, the software renderer would read far outside the texture.
struct TurnCase {
    const char* name;
    float turn;
    Vec2 scale;
    Vec2 parent_scale;
};

}  // namespace

TEST_F(RendererTest, LargeRotatedPicturesLandWhereTheEngineSaysTheyDo) {
    open(1080, 1920, *resources);
    auto pixels = quadrants(1024, 1372);
    const TurnCase cases[] = {
        {"upright", 0, {1, 1}, {1, 1}},
        {"slight turn", 1.5f, {1, 1}, {1, 1}},
        {"turn and stretch", -6, {1.02f, 1.05f}, {1, 1}},
        {"quarter turn", 90, {1, 1}, {1, 1}},
        {"sheared by its parent", 10, {1, 1}, {1.3f, 0.8f}},
        {"mirrored", 4, {-1, 1}, {1, 1}},
        {"far larger than the screen", 2, {2.2f, 2.2f}, {1, 1}},
    };
    for (const TurnCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Node* pic = nullptr;
        draw([&](Node& root) {
            Node* parent = box(root, "Parent", 540, 960, 1000, 1340);
            parent->rect.local_scale = {tc.parent_scale.x, tc.parent_scale.y, 1};
            parent->add<Group>().alpha = 0.625f;
            pic = parent->add_child("Pic");
            pic->rect = Rect::stretch();
            pic->rect.rotation.z = tc.turn;
            pic->rect.local_scale = {tc.scale.x, tc.scale.y, 1};
            Image& img = pic->add<Image>(Sprite{"", pixels});
            img.color = {1, 1, 1, 0.8f};
            img.fill_amount = 0.7f;
        });
        // Half alpha in all, over black; nothing right of 70 % nor in the margin.
        struct Probe {
            float fx, fy;
            Rgb want;
        };
        const Probe probes[] = {{0.4f, 0.4f, {128, 0, 0}},     {0.6f, 0.4f, {0, 128, 0}}, {0.4f, 0.6f, {0, 0, 128}},
                                {0.6f, 0.6f, {128, 128, 128}}, {0.76f, 0.5f, {0, 0, 0}},  {0.5f, 0.1f, {0, 0, 0}},
                                {-0.05f, 0.5f, {0, 0, 0}}};
        int checked = 0;
        for (const Probe& p : probes) {
            auto [x, y] = pixel_of(tb.engine, *pic, p.fx, p.fy);
            if (x < 0 || y < 0 || x >= 1080 || y >= 1920) continue;
            SCOPED_TRACE("at " + std::to_string(p.fx) + ", " + std::to_string(p.fy));
            EXPECT_RGB(at(x, y), p.want.r, p.want.g, p.want.b);
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

TEST_F(RendererTest, RotatedPicturesStayInsideTheirScrollView) {
    // A viewport over the left part of the picture: showing most of it, the
    // picture is copied rotated; mostly hidden, it is split and clipped.
    open(1080, 1920, *resources);
    auto pixels = quadrants(1024, 1372);
    for (float view_w : {700.0f, 300.0f}) {
        SCOPED_TRACE("viewport " + std::to_string(view_w));
        Node* pic = nullptr;
        draw([&](Node& root) {
            Node* view = box(root, "View", 40 + view_w / 2, 960, view_w, 1340);
            Node* content = view->add_child("Content");
            content->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 1000, 1340);
            view->add<ScrollView>().content = content;
            pic = content->add_child("Pic");
            pic->rect = Rect::stretch();
            pic->rect.rotation.z = 3;
            pic->add<Image>(Sprite{"", pixels});
        });
        // Just inside the viewport's right edge the lower quadrants show:
        // blue on the left half, white on the right.
        float inside = view_w / 1000 - 0.08f;
        auto [ix, iy] = pixel_of(tb.engine, *pic, inside, 0.6f);
        auto [ox, oy] = pixel_of(tb.engine, *pic, inside + 0.16f, 0.6f);
        int red_green = inside < 0.5f ? 0 : 255;
        EXPECT_RGB(at(ix, iy), red_green, red_green, 255);
        EXPECT_RGB(at(ox, oy), 0, 0, 0);
    }
}

TEST_F(RendererTest, LargeRotatedRoundedRectsTextsAndPlainRectsDraw) {
    open(1080, 1920, *resources);
    struct Case {
        const char* name;
        std::function<void(Node&)> build;
        std::function<void()> check;
    };
    Node* n = nullptr;
    const Case cases[] = {
        {"disc", [&](Node& root) {
             // A 1300 px disc: its rounded corners are 650 px slices of a
             // 1538 px texture.
             n = box(root, "Disc", 540, 960, 1300, 1300);
             n->rect.rotation.z = 5;
             n->add<Image>(Color{1, 1, 1, 1}, 650);
         },
         [&] {
             for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.5f, 0.1f}, {0.1f, 0.5f}, {0.75f, 0.75f}}) {
                 auto [x, y] = pixel_of(tb.engine, *n, fx, fy);
                 if (x >= 0 && x < 1080) {
                     EXPECT_RGB(at(x, y), 255, 255, 255);
                 }
             }
             auto [cx, cy] = pixel_of(tb.engine, *n, 0.12f, 0.12f);  // rounded off
             EXPECT_RGB(at(cx, cy), 0, 0, 0);
         }},
        {"text", [&](Node& root) {
             n = box(root, "Title", 540, 960, 1000, 1400);
             n->rect.rotation.z = 8;
             n->add<Text>("Respira hondo y suelta", 220, Color{1, 0.5f, 0, 1});
         },
         [&] {
             int ink = 0, stray = 0;
             for (int y = 0; y < 1920; y += 2)
                 for (int x = 0; x < 1080; x += 2) {
                     if (at(x, y).r < 128) continue;
                     (y > 150 && y < 1770 ? ink : stray)++;
                 }
             EXPECT_GT(ink, 2000);
             EXPECT_EQ(stray, 0);
         }},
        {"plain rect far larger than the screen", [&](Node& root) {
             n = box(root, "Veil", 540, 960, 30000, 30000);
             n->rect.rotation.z = 3;
             n->add<Image>(Color{0, 0.5f, 1, 1});
         },
         [&] {
             for (auto [x, y] : {std::pair{0, 0}, {1079, 1919}, {540, 960}}) EXPECT_RGB(at(x, y), 0, 128, 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(c.build);
        c.check();
    }
}

TEST_F(RendererTest, SplitRotatedQuadsShowNoSeams) {
    // Sheared pictures and large rotated discs are drawn as many cells; no
    // pixel between them may miss.
    open(1080, 1920, *resources);
    auto white = std::make_shared<PixelImage>();
    white->width = white->height = 2048;
    white->rgba.assign(std::size_t(2048) * 2048 * 4, 255);
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "disc" : "sheared picture");
        Node* shape = nullptr;
        draw([&](Node& root) {
            Node* parent = box(root, "Parent", 540, 960, 1000, 1000);
            if (!disc) parent->rect.local_scale = {1.3f, 0.8f, 1};
            shape = parent->add_child("Shape");
            shape->rect = Rect::stretch();
            shape->rect.rotation.z = 7;
            if (disc)
                shape->add<Image>(Color{1, 1, 1, 1}, 500);
            else
                shape->add<Image>(Sprite{"", white});
        });
        Affine back = shape->local_to_canvas().inverse();
        int inside = 0, holes = 0;
        for (int y = 0; y < 1920; ++y)
            for (int x = 0; x < 1080; ++x) {
                Vec2 l = back.apply(tb.engine.pixel_to_canvas({x + 0.5f, y + 0.5f}));
                float fx = l.x / 1000, fy = l.y / 1000;
                if (std::fabs(fx) > 0.495f || std::fabs(fy) > 0.495f) continue;
                if (disc && fx * fx + fy * fy > 0.495f * 0.495f) continue;
                ++inside;
                Rgb c = at(x, y);
                holes += c.r != 255 || c.g != 255 || c.b != 255;
            }
        EXPECT_GT(inside, 500000);
        EXPECT_EQ(holes, 0);
    }
}

TEST_F(RendererTest, AngelArmatureAnimatesOnAMainMenuAtFullSize) {
    // The real angel, as the main menu shows it, through its idle and look-up
    // animations: the wings lift and the head turns a few degrees, over
    // whole-figure pictures about 900 px wide.
    open(1080, 1920, tb.resources);
    renderer->background = Color::rgb(0x281e50);
    tb.set_frame_time(0.2f);
    Node* angel = nullptr;
    tb.engine.register_screen("Menu", [&](Node& root) {
        box(root, "Title", 540, 1750, 900, 200)->add<Text>("Velunora", 120, Color{1, 1, 1, 1});
        angel = box(root, "Angel", 540, 1000, 900, 1200);
        angel->add<Armature>().resource = "AngelArmature";
        Node* play = box(root, "BtnMeditar", 540, 250, 700, 160);
        play->add<Image>(Color::rgb(0xf2c46d), 80);
        play->add<Button>();
    });
    tb.engine.load_screen("Menu");
    Armature* armature = nullptr;
    bool looked_up = false;
    for (int frame = 0; frame < 26; ++frame) {
        tb.step();
        if (!armature) armature = angel->get<Armature>();
        ASSERT_TRUE(armature);
        if (frame == 18) {
            ASSERT_TRUE(armature->fade_in("look-up"));
        }
        renderer->draw(tb.engine);
        if (frame == 21) {  // 0.6 s into looking up
            looked_up = true;
            break;
        }
    }
    ASSERT_TRUE(looked_up);
    ASSERT_NE(armature->part("cabeza")->rect.rotation.z, 0);
    ASSERT_EQ(renderer->save_png((dir / "angel.png").string()), "");

    // Each wing fills much of the band beside the body, where nothing else is.
    Rgb bg{0x28, 0x1e, 0x50};
    for (auto [fx0, fx1] : {std::pair{0.05f, 0.2f}, {0.8f, 0.95f}}) {
        SCOPED_TRACE("wing band from " + std::to_string(fx0));
        int feathers = 0, total = 0;
        for (float fy = 0.25f; fy < 0.45f; fy += 0.01f)
            for (float fx = fx0; fx < fx1; fx += 0.01f) {
                auto [x, y] = pixel_of(tb.engine, *angel, fx, fy);
                Rgb c = at(x, y);
                feathers += std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 60;
                ++total;
            }
        EXPECT_GT(feathers, total / 3);
    }
    // The face sits in the middle, above the body.
    auto [hx, hy] = pixel_of(tb.engine, *angel, 0.5f, 0.33f);
    EXPECT_GT(at(hx, hy).r, 200);
}

namespace {

// One change to the scene below, made between two frames.
struct Change {
    const char* name;
    std::function<void(Node& root)> apply;
};

Node* child(Node& root, const char* path) {
    Node* n = root.find(path);
    if (!n) throw std::runtime_error(std::string("no node ") + path);
    return n;
}

}  // namespace

TEST_F(RendererTest, RepaintingOnlyWhatChangedMatchesAFullPaint) {
    // The kept canvas, after each change, against a renderer that paints
    // the same scene from nothing: any area left stale shows as a mismatch.
    renderer->background = Color::rgb(0x281e50);
    Node* scene = nullptr;
    draw([&](Node& root) {
        scene = &root;
        box(root, "Back", 960, 960, 1800, 1800)->add<Image>(Color::rgb(0x3a2f6b));
        box(root, "Pill", 700, 600, 600, 300)->add<Image>(Color{0.9f, 0.7f, 0.3f, 1}, 120);
        box(root, "Over", 900, 700, 500, 500)->add<Image>(Color{0.2f, 0.8f, 0.6f, 0.6f});
        box(root, "Label", 960, 1400, 1400, 260)->add<Text>("Hola", 160, Color{1, 1, 1, 1});
        Node* view = box(root, "View", 1300, 1300, 600, 600);
        Node* content = view->add_child("Content");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 600, 1400);
        box(*content, "Row", 300, 1100, 500, 200)->add<Image>(Color{1, 0, 0, 1});
        view->add<ScrollView>().content = content;
        box(root, "Turned", 500, 1500, 400, 160)->add<Image>(Color{0, 0, 1, 0.8f}, 40);
    });
    const std::vector<Change> changes = {
        {"nothing", [](Node&) {}},
        {"move under another", [](Node& r) { child(r, "Pill")->rect.anchored_position.x += 230; }},
        {"hide", [](Node& r) { child(r, "Over")->set_active(false); }},
        {"show again", [](Node& r) { child(r, "Over")->set_active(true); }},
        {"fade", [](Node& r) { child(r, "Over")->get<Image>()->color.a = 0.25f; }},
        {"new text", [](Node& r) { child(r, "Label")->get<Text>()->content = "Adiós, ángel"; }},
        {"swap order", [](Node& r) { child(r, "Pill")->set_as_last_sibling(); }},
        {"add a child", [](Node& r) { box(r, "New", 300, 300, 200, 200)->add<Image>(Color{1, 1, 1, 1}); }},
        {"scroll the clipped content",
         [](Node& r) { child(r, "View")->get<ScrollView>()->set_normalized_position({0.5f, 0.5f}); }},
        {"turn", [](Node& r) { child(r, "Turned")->rect.rotation.z = 17; }},
        {"destroy", [](Node& r) { child(r, "New")->destroy(); }},
    };
    // The first frame went straight to the target; the kept canvas starts
    // with the second.
    ASSERT_TRUE(renderer->draw(tb.engine));
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(c.apply(*scene));
        tb.step();
        bool painted = renderer->draw(tb.engine);
        EXPECT_EQ(painted, std::string(c.name) != "nothing");

        SDL_Surface* fresh_surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* fresh_sdl = SDL_CreateSoftwareRenderer(fresh_surface);
        {
            std::string error;
            auto fresh = Renderer::create(fresh_sdl, *resources, error);
            ASSERT_TRUE(fresh) << error;
            fresh->background = renderer->background;
            ASSERT_TRUE(fresh->draw(tb.engine));
        }
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                Uint32 a = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                Uint32 b = static_cast<const Uint32*>(fresh_surface->pixels)[y * fresh_surface->pitch / 4 + x];
                wrong += (a & 0xffffff) != (b & 0xffffff);
            }
        EXPECT_EQ(wrong, 0);
        SDL_DestroyRenderer(fresh_sdl);
        SDL_FreeSurface(fresh_surface);
    }
}

namespace {

// The target's pixels, without alpha.
std::vector<Uint32> pixels_of(const SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffff);
    return out;
}

struct TargetCase {
    const char* name;
    int w, h;                      // the target
    std::optional<SDL_Rect> view;  // where the screen goes in it
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class LookUpFrames : public RendererTest, public ::testing::WithParamInterface<TargetCase> {};

}  // namespace

TEST_P(LookUpFrames, EachFrameOnTheTargetEqualsAFullRepaint) {
    // The angel looking up on a menu, frame by frame: the software target
    // gets only what changed from the canvas, so anything left stale on it
    // shows against a renderer that paints and copies everything each frame.
    const TargetCase& t = GetParam();
    SDL_Rect screen = t.view.value_or(SDL_Rect{0, 0, t.w, t.h});
    tb.engine.set_screen_size(screen.w, screen.h);
    close();
    surface = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_Surface* full_surface = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* full_sdl = SDL_CreateSoftwareRenderer(full_surface);
    std::string error;
    renderer = Renderer::create(sdl, tb.resources, error);
    ASSERT_TRUE(renderer) << error;
    auto full = Renderer::create(full_sdl, tb.resources, error);
    ASSERT_TRUE(full) << error;
    for (Renderer* r : {renderer.get(), full.get()}) {
        r->background = Color::rgb(0x281e50);
        r->letterbox = Color::rgb(0x101010);
        r->set_viewport(t.view);
    }

    Node* angel = nullptr;
    tb.engine.register_screen("Menu", [&](Node& root) {
        box(root, "Back", 540, 960, 1080, 1920)->add<Image>(Color::rgb(0x3a2f6b));
        box(root, "Title", 540, 1750, 900, 200)->add<Text>("Velunora", 120, Color{1, 1, 1, 1});
        angel = box(root, "Angel", 540, 1000, 900, 1200);
        angel->add<Armature>().resource = "AngelArmature";
    });
    tb.engine.load_screen("Menu");
    tb.set_frame_time(1.0f / 15);
    tb.step();
    // The first frame goes straight to the target, the second fills the
    // canvas; both renderers see every frame, so they keep the same rasters.
    for (int frame = 0; frame < 2; ++frame) {
        if (frame) tb.step();
        ASSERT_TRUE(renderer->draw(tb.engine));
        full->invalidate();
        ASSERT_TRUE(full->draw(tb.engine));
    }
    Armature* armature = angel->get<Armature>();
    ASSERT_TRUE(armature);
    ASSERT_TRUE(armature->fade_in("look-up"));
    int turned = 0, painted = 0;
    for (int frame = 0; frame < 22; ++frame) {
        SCOPED_TRACE("look-up frame " + std::to_string(frame));
        tb.step();
        turned += armature->part("cabeza")->rect.rotation.z != 0;
        painted += renderer->draw(tb.engine);
        full->invalidate();
        ASSERT_TRUE(full->draw(tb.engine));
        std::vector<Uint32> a = pixels_of(surface), b = pixels_of(full_surface);
        int wrong = 0;
        for (std::size_t i = 0; i < a.size(); ++i) wrong += a[i] != b[i];
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_GT(turned, 10);
    EXPECT_GT(painted, 10);

    // A frame copies only what changed: a pixel far from the angel, spoilt
    // on the target, stays spoilt until the whole picture is asked for
    // again (as when the window is uncovered).
    auto corner = [&]() -> Uint32& {
        return static_cast<Uint32*>(surface->pixels)[(screen.y + 2) * surface->pitch / 4 + screen.x + 2];
    };
    Uint32 shown = corner() & 0xffffff;
    corner() = 0xff00ff;
    ASSERT_TRUE(armature->fade_in("look-up"));
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_EQ(corner() & 0xffffff, 0xff00ffu);
    renderer->refresh_output();
    renderer->draw(tb.engine);
    EXPECT_EQ(corner() & 0xffffff, shown);

    full.reset();
    SDL_DestroyRenderer(full_sdl);
    SDL_FreeSurface(full_surface);
}

INSTANTIATE_TEST_SUITE_P(Targets, LookUpFrames,
                         ::testing::Values(TargetCase{"WholeTarget", 270, 480, std::nullopt},
                                           TargetCase{"Letterboxed", 330, 500, SDL_Rect{30, 10, 270, 480}}),
                         [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

namespace {

// Something large a small change lies on, and a canvas point on it far from
// the change.
struct UnderCase {
    const char* name;
    std::function<void(Node& root, const std::filesystem::path& img)> build;
    float far_x, far_y;
};

void PrintTo(const UnderCase& c, std::ostream* os) { *os << c.name; }

class SmallChanges : public RendererTest, public ::testing::WithParamInterface<UnderCase> {};

// A node of w x h units whose centre is at canvas (cx, cy).
Node* placed(Node& parent, const char* name, float cx, float cy, float w, float h) {
    Node* n = parent.add_child(name);
    n->rect = Rect::at({0, 0}, {0.5f, 0.5f}, cx, cy, w, h);
    return n;
}

void write_square_svg(const std::filesystem::path& path) {
    // Soft shapes and a gradient, so any rescaling or shift shows.
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
                           "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'>"
                           "<stop offset='0' stop-color='#30a0f0'/><stop offset='1' stop-color='#f0c040'/>"
                           "</linearGradient></defs><rect width='10' height='10' fill='url(#g)'/>"
                           "<circle cx='5' cy='5' r='3.3' fill='#ffffff' fill-opacity='0.5'/></svg>";
}

}  // namespace

TEST_P(SmallChanges, RepaintOnlyAroundThemWhatLiesUnder) {
    // A small change over a picture drawn stretched to another aspect, a
    // large rounded card or a picture at a fractional size repaints around
    // the change only: a pixel of the target far from it, spoilt, stays
    // spoilt. What is painted matches a full paint.
    const UnderCase& c = GetParam();
    renderer->background = Color::rgb(0x281e50);
    Node* dot = nullptr;
    draw([&](Node& root) {
        c.build(root, dir / "img");
        dot = box(root, "Dot", 990, 990, 60, 60);
        dot->add<Image>(Color{1, 0, 0, 1});
    });
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));  // the canvas' first frame paints all

    auto [fx, fy] = px(c.far_x, c.far_y);
    Uint32& far = static_cast<Uint32*>(surface->pixels)[fy * surface->pitch / 4 + fx];
    far = 0xff00ff;
    dot->get<Image>()->color = Color{0, 0, 1, 1};
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_EQ(far & 0xffffff, 0xff00ffu);

    SDL_Surface* fresh_surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* fresh_sdl = SDL_CreateSoftwareRenderer(fresh_surface);
    {
        std::string error;
        auto fresh = Renderer::create(fresh_sdl, *resources, error);
        ASSERT_TRUE(fresh) << error;
        fresh->background = renderer->background;
        ASSERT_TRUE(fresh->draw(tb.engine));
    }
    std::vector<Uint32> a = pixels_of(surface), b = pixels_of(fresh_surface);
    int wrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) wrong += a[i] != b[i] && i != std::size_t(fy * kSide + fx);
    EXPECT_EQ(wrong, 0);
    SDL_DestroyRenderer(fresh_sdl);
    SDL_FreeSurface(fresh_surface);
}

INSTANTIATE_TEST_SUITE_P(
    Under, SmallChanges,
    ::testing::Values(
        UnderCase{"APictureStretchedToAnotherAspect",
                  [](Node& root, const std::filesystem::path& img) {
                      write_square_svg(img / "square.svg");
                      placed(root, "Back", 960, 960, 1800, 900)->add<Image>(Sprite::named("img/square.svg"));
                  },
                  200, 600},
        UnderCase{"ALargeRoundedCard",
                  [](Node& root, const std::filesystem::path&) {
                      placed(root, "Card", 960, 960, 1800, 900)->add<Image>(Color{0.3f, 0.25f, 0.6f, 0.9f}, 300);
                  },
                  400, 700},
        UnderCase{"APictureAtAFractionalSize",
                  [](Node& root, const std::filesystem::path& img) {
                      // Blended, 10.4 pixels a side from x 90.4, which
                      // rounds to 11 pixels for its 10 texels.
                      std::ofstream(img / "dot.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                                        "height='10'><circle cx='5' cy='5' r='4.6' "
                                                        "fill='#f0c060'/></svg>";
                      placed(root, "Icon", 956, 956, 104, 104)->add<Image>(Sprite::named("img/dot.svg"))
                          .preserve_aspect = true;
                  },
                  935, 915}),
    [](const ::testing::TestParamInfo<UnderCase>& i) { return std::string(i.param.name); });

TEST_F(RendererTest, AScreensFirstFrameShowsEveryPictureItRasterisedSideBySide) {
    // Each screen's first frame asks for its pictures before drawing them,
    // so the SVGs are rasterised on threads of their own at once; the frame
    // itself must still show every one of them, at its size (a stretched
    // one too, and those inside a scroll view), and a picture that cannot
    // be read holds up none of the others.
    std::ofstream(dir / "img" / "red.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                              "<rect width='10' height='10' fill='#ff0000'/></svg>";
    std::ofstream(dir / "img" / "ring.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
           "<circle cx='20' cy='20' r='12' fill='none' stroke='#40c0ff' stroke-width='5'/></svg>";
    std::ofstream(dir / "img" / "broken.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect";
    std::ofstream(dir / "img" / "green.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                                "<rect width='10' height='10' fill='#00ff00'/></svg>";
    tb.engine.register_screen("Next", [](Node& root) {
        box(root, "Green", 960, 960, 1920, 1920)->add<Image>(Sprite::named("img/green.svg"));
    });
    draw([](Node& root) {
        box(root, "Wide", 960, 1700, 1800, 300)->add<Image>(Sprite::named("img/red.svg"));
        box(root, "Broken", 960, 960, 400, 400)->add<Image>(Sprite::named("img/broken.svg"));
        Node* view = box(root, "View", 960, 600, 1800, 800);
        Node* content = view->add_child("Content");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 1800, 1600);
        box(*content, "Ring", 900, 1200, 800, 800)->add<Image>(Sprite::named("img/ring.svg"));
        view->add<ScrollView>().content = content;
    });
    auto [wx, wy] = px(960, 1700);
    EXPECT_RGB(at(wx, wy), 255, 0, 0);
    auto [ex, ey] = px(1800, 1700);  // the stretched picture reaches its ends
    EXPECT_RGB(at(ex, ey), 255, 0, 0);
    auto [rx, ry] = px(960 + 240, 600);  // on the ring, 12 of its 40 units right of its centre
    EXPECT_RGB(at(rx, ry), 0x40, 0xc0, 0xff);
    auto [bx, by] = px(960, 960);
    EXPECT_RGB(at(bx, by), 0, 0, 0);
    // The next screen's first frame, too.
    tb.engine.load_screen("Next");
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_RGB(at(bx, by), 0, 255, 0);
}

TEST_F(RendererTest, AWarmStartDrawsFromTheDiskCacheWhatAColdOneRendered) {
    // Pictures and texts of the first frames are kept on disk; the next run
    // reads them back, with what was learned of their pixels (which part
    // shows, whether any is transparent), and must draw the very same frame.
    std::ofstream(dir / "img" / "ring.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
           "<circle cx='20' cy='20' r='12' fill='none' stroke='#40c0ff' stroke-width='5'/></svg>";
    std::ofstream(dir / "img" / "full.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                               "<rect width='10' height='10' fill='#203040'/></svg>";
    const std::string cache = (dir / "cache").string();
    auto frame = [&] {
        renderer->textures().use_disk_cache(cache);
        renderer->texts().use_disk_cache(cache);
        draw([](Node& root) {
            box(root, "Full", 960, 960, 1800, 1800)->add<Image>(Sprite::named("img/full.svg"));
            box(root, "Ring", 700, 1200, 900, 900)->add<Image>(Sprite::named("img/ring.svg"));
            box(root, "Label", 960, 400, 1600, 300)->add<Text>("Respira", 200, Color{1, 0.9f, 0.6f, 1});
        });
        std::vector<Uint32> pixels(std::size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            std::memcpy(&pixels[std::size_t(y) * kSide], static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        kSide * 4);
        return pixels;
    };
    std::vector<Uint32> cold = frame();
    // The cache writes on a thread of its own, done once the renderer goes.
    open(kSide, kSide, *resources);
    ASSERT_TRUE(std::filesystem::is_directory(cache));
    auto entries = std::distance(std::filesystem::directory_iterator(cache), std::filesystem::directory_iterator());
    EXPECT_GE(entries, 3);  // two pictures and one text; sizes come from the files themselves

    std::vector<Uint32> warm = frame();
    int wrong = 0;
    for (std::size_t i = 0; i < cold.size(); ++i) wrong += (cold[i] & 0xffffff) != (warm[i] & 0xffffff);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), std::filesystem::directory_iterator()),
              entries);
}

TEST_F(RendererTest, TheFirstFrameComesFromTheLastRunsPictureOnlyWhenItWouldBeTheSame) {
    std::ofstream(dir / "img" / "dot.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                              "<circle cx='5' cy='5' r='4' fill='#f0c060'/></svg>";
    const std::string kept = (dir / "kept").string();
    struct Run {
        std::vector<Uint32> pixels;
        std::size_t textures = 0;  // made for that first frame
    };
    auto first_frame = [&](const char* words) {
        open(kSide, kSide, *resources);
        renderer->use_start_snapshot(kept);
        draw([words](Node& root) {
            box(root, "Dot", 960, 1200, 700, 700)->add<Image>(Sprite::named("img/dot.svg"));
            box(root, "Words", 960, 400, 1600, 300)->add<Text>(words, 180, Color{1, 1, 1, 1});
        });
        renderer->after_present();
        Run run;
        run.textures = renderer->textures().texture_count() + renderer->texts().texture_count();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                run.pixels.push_back(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xffffff);
        return run;
    };
    Run cold = first_frame("Hola");
    EXPECT_GT(cold.textures, 0u);
    Run warm = first_frame("Hola");
    EXPECT_EQ(warm.textures, 0u);  // shown from the kept picture
    EXPECT_EQ(warm.pixels, cold.pixels);
    // The second frame makes the textures and paints everything itself.
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_GT(renderer->textures().texture_count(), 0u);

    Run changed = first_frame("Adiós");
    EXPECT_GT(changed.textures, 0u);  // another scene: drawn, not shown
    EXPECT_NE(changed.pixels, cold.pixels);
}

// Where a turned copy is kept: in a texture SDL turned, or in memory, turned
// and blended onto the target's surface by the renderer itself.
class TurnedCopyKept : public RendererTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TurnedCopyKept, ATurnedPictureIsCopiedFromItsKeptTurnAsSdlWouldDrawIt) {
    // Soft edges all round, so any darkening or shift of the copy shows.
    std::ofstream(dir / "img" / "leaf.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='90'>"
           "<ellipse cx='30' cy='45' rx='26' ry='40' fill='#f0c060'/>"
           "<rect x='24' y='10' width='12' height='70' fill='#3070d0' opacity='0.6'/></svg>";
    auto frame = [&](float x, std::size_t budget) {
        open(kSide, kSide, *resources);
        renderer->turned_copies().set_budget(budget);
        if (GetParam()) renderer->set_target_surface(surface);
        draw([x](Node& root) {
            Node* leaf = box(root, "Leaf", x, 960, 700, 1050);
            leaf->rect.rotation.z = 17.3f;
            leaf->add<Image>(Sprite::named("img/leaf.svg"));
        });
        std::vector<Uint32> pixels(std::size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            std::memcpy(&pixels[std::size_t(y) * kSide], static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        kSide * 4);
        return pixels;
    };
    std::vector<Uint32> direct = frame(960, 0);
    EXPECT_EQ(renderer->turned_copies().size(), 0u);
    std::vector<Uint32> kept = frame(960, TurnedCopies::kDefaultBudget);
    EXPECT_EQ(renderer->turned_copies().size(), 1u);
    int worst = 0, differing = 0, painted = 0, darker = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        int d = 0, below = 0;
        for (int shift : {0, 8, 16}) {
            int sdl_drew = int((direct[i] >> shift) & 0xff), copied = int((kept[i] >> shift) & 0xff);
            d = std::max(d, std::abs(sdl_drew - copied));
            below = std::max(below, sdl_drew - copied);
        }
        worst = std::max(worst, d);
        differing += d > 2;
        darker = std::max(darker, below);
        painted += (direct[i] & 0xffffff) != 0;
    }
    EXPECT_GT(painted, 1000);
    if (GetParam()) {
        // Filtered between premultiplied texels, its soft edges are not
        // darkened as SDL's straight colours darken them: never darker, and
        // unlike SDL's only along the edges.
        EXPECT_LE(darker, 3);
        EXPECT_LE(differing, painted / 10);
    } else {
        EXPECT_LE(worst, 12);
        EXPECT_LE(differing, painted / 50);
    }

    // The same turn elsewhere on screen reuses the copy.
    tb.engine.find("R/Leaf")->rect.anchored_position.x -= 100;
    tb.step();
    renderer->draw(tb.engine);
    EXPECT_EQ(renderer->turned_copies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kept, TurnedCopyKept, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "in_memory" : "in_a_texture");
                         });

namespace {

struct StretchCase {
    const char* name;
    float scale;  // after a first frame at the picture's own size
    Color tint;
    float side;           // of the picture's box, in units
    std::size_t copies;   // kept for it: large pictures get none
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchedCopies : public RendererTest, public ::testing::WithParamInterface<StretchCase> {};

}  // namespace

TEST_P(StretchedCopies, AStretchedPictureIsCopiedFromItsKeptCopyAsSdlWouldDrawIt) {
    // A picture whose size changes is drawn from its raster stretched until
    // the size holds still; the kept stretched copy must look like SDL's own
    // stretching blend, tint and all. On a 480 px screen, 0.25 px a unit.
    const StretchCase& c = GetParam();
    constexpr int kScreen = 480;
    std::ofstream(dir / "img" / "leaf.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='90'>"
           "<ellipse cx='30' cy='45' rx='26' ry='40' fill='#f0c060'/>"
           "<rect x='24' y='10' width='12' height='70' fill='#3070d0' opacity='0.6'/></svg>";
    auto frame = [&](std::size_t budget) {
        open(kScreen, kScreen, *resources);
        renderer->turned_copies().set_budget(budget);
        Node* leaf = nullptr;
        draw([&](Node& root) {
            leaf = box(root, "Leaf", 960, 960, c.side, c.side * 1.5f);
            leaf->add<Image>(Sprite::named("img/leaf.svg")).color = c.tint;
        });
        leaf->rect.local_scale = {c.scale, c.scale, 1};
        tb.step();
        renderer->draw(tb.engine);
        std::vector<Uint32> pixels(std::size_t(kScreen) * kScreen);
        for (int y = 0; y < kScreen; ++y)
            std::memcpy(&pixels[std::size_t(y) * kScreen],
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch, kScreen * 4);
        return pixels;
    };
    std::vector<Uint32> direct = frame(0);
    EXPECT_EQ(renderer->turned_copies().size(), 0u);
    std::vector<Uint32> kept = frame(TurnedCopies::kDefaultBudget);
    EXPECT_EQ(renderer->turned_copies().size(), c.copies);
    int worst = 0, differing = 0, painted = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16})
            d = std::max(d, std::abs(int((direct[i] >> shift) & 0xff) - int((kept[i] >> shift) & 0xff)));
        worst = std::max(worst, d);
        differing += d > 2;
        painted += (direct[i] & 0xffffff) != 0;
    }
    EXPECT_GT(painted, 1000);
    EXPECT_LE(worst, 12);
    EXPECT_LE(differing, painted / 50);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchedCopies,
    ::testing::Values(StretchCase{"Grown", 1.15f, Color{1, 1, 1, 1}, 320, 1},
                      StretchCase{"Shrunk", 0.87f, Color{1, 1, 1, 1}, 320, 1},
                      StretchCase{"GrownTintedAndFaded", 1.1f, Color{0.8f, 1, 0.6f, 0.7f}, 320, 1},
                      StretchCase{"TooLargeToKeep", 1.15f, Color{1, 1, 1, 1}, 1000, 0}),
    [](const ::testing::TestParamInfo<StretchCase>& i) { return std::string(i.param.name); });

TEST_F(RendererTest, AScreensArtworkGoesWhenTheNextScreenHasDrawn) {
    for (const char* name : {"a", "b"})
        std::ofstream(dir / "img" / (std::string(name) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
               "fill='#80a0c0'/></svg>";
    draw([](Node& root) {
        box(root, "A", 960, 960, 800, 800)->add<Image>(Sprite::named("img/a.svg"));
        box(root, "Label", 960, 300, 1600, 200)->add<Text>("Uno", 120, Color{1, 1, 1, 1});
    });
    EXPECT_EQ(renderer->textures().texture_count(), 1u);
    EXPECT_EQ(renderer->texts().texture_count(), 1u);
    tb.engine.register_screen("S", [](Node& root) {
        box(root, "B", 960, 960, 800, 800)->add<Image>(Sprite::named("img/b.svg"));
    });
    tb.engine.load_screen("S");
    tb.step();
    renderer->draw(tb.engine);
    EXPECT_EQ(renderer->textures().texture_count(), 1u);  // b's raster alone
    EXPECT_EQ(renderer->texts().texture_count(), 0u);
}

TEST_F(RendererTest, AFastTurnReusesAFewKeptCopiesAndSettlesOnTheExactAngle) {
    // A wound sphere jumps tens of degrees a frame: every frame's angle is
    // new, and turning the picture anew each frame would cost many copies of
    // the screen. Each partial frame must still equal a full repaint, and
    // the frame after the turn stops must show the exact angle.
    std::ofstream(dir / "img" / "leaf.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='90'>"
           "<ellipse cx='30' cy='45' rx='26' ry='40' fill='#f0c060'/>"
           "<rect x='24' y='10' width='12' height='70' fill='#3070d0' opacity='0.6'/></svg>";
    SDL_Surface* full_surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* full_sdl = SDL_CreateSoftwareRenderer(full_surface);
    std::string error;
    auto full = Renderer::create(full_sdl, *resources, error);
    ASSERT_TRUE(full) << error;
    Node* leaf = nullptr;
    draw([&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Color::rgb(0x3a2f6b));
        leaf = box(root, "Leaf", 960, 960, 700, 1050);
        leaf->add<Image>(Sprite::named("img/leaf.svg"));
    });
    full->draw(tb.engine);
    auto same = [&] {
        std::vector<Uint32> a = pixels_of(surface), b = pixels_of(full_surface);
        int wrong = 0;
        for (std::size_t i = 0; i < a.size(); ++i) wrong += (a[i] & 0xffffff) != (b[i] & 0xffffff);
        return wrong;
    };

    float angle = 0;
    std::size_t after_one_round = 0;
    for (int frame = 0; frame < 48; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        angle = std::fmod(angle - 47.3f, 360.0f);
        leaf->rect.rotation.z = angle;
        tb.step();
        tb.engine.take_redraw();
        ASSERT_TRUE(renderer->draw(tb.engine));
        // Drawn at a coarse angle, it asks for the frame that settles it.
        if (frame > 0) {
            EXPECT_TRUE(tb.engine.take_redraw());
        }
        full->invalidate();
        full->draw(tb.engine);
        EXPECT_EQ(same(), 0);
        if (frame == 16) after_one_round = renderer->turned_copies().size();
    }
    // Once every coarse angle (one each 45°) came round, no new copy is turned.
    EXPECT_GT(after_one_round, 0u);
    EXPECT_LE(after_one_round, 9u);
    EXPECT_EQ(renderer->turned_copies().size(), after_one_round);

    // It stops where it is: the next frame shows the exact angle, as a
    // renderer that never saw it turn draws it, and asks for no more.
    tb.step();
    tb.engine.take_redraw();
    EXPECT_TRUE(renderer->draw(tb.engine));
    EXPECT_FALSE(tb.engine.take_redraw());
    full.reset();
    full = Renderer::create(full_sdl, *resources, error);
    ASSERT_TRUE(full) << error;
    full->draw(tb.engine);
    EXPECT_EQ(same(), 0);
    // And the frame after has nothing new.
    tb.step();
    EXPECT_FALSE(renderer->draw(tb.engine));

    full.reset();
    SDL_DestroyRenderer(full_sdl);
    SDL_FreeSurface(full_surface);
}

namespace {

// The kept target against a renderer painting the same scene from nothing,
// blending its layers itself when `on_surface`: the pixels whose channels
// differ by more than `tolerance`.
int pixels_unlike_a_fresh_repaint(Engine& engine, Resources& pictures, Color background, const SDL_Surface* kept,
                                  bool on_surface = false, int tolerance = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kept->w, kept->h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s);
    int wrong = -1;
    {
        std::string error;
        auto fresh = Renderer::create(sdl, pictures, error);
        if (fresh) {
            fresh->background = background;
            if (on_surface) fresh->set_target_surface(s);
            fresh->draw(engine);
            std::vector<Uint32> a = pixels_of(kept), b = pixels_of(s);
            wrong = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                int most = 0;
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
                wrong += most > tolerance;
            }
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(s);
    return wrong;
}

// Where a scroll layer is kept: in a texture SDL blends, or in memory,
// blended onto the target's surface by the renderer itself.
class ScrollLayerKept : public RendererTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(ScrollLayerKept, AScrolledListIsOneKeptLayerThatFollowsItsCards) {
    // Translucent rounded cards with texts over bands of colour that do not
    // move: each frame of a scroll, and after a card's text changes, equals
    // a full repaint, and nothing of the list shows outside its viewport.
    // Blended by the renderer, it looks as SDL's blend of the layer does,
    // but for rounding (at faint edges SDL's straight colours are coarse).
    const bool on_surface = GetParam();
    renderer->background = Color::rgb(0x281e50);
    if (on_surface) renderer->set_target_surface(surface);
    auto unlike_a_repaint = [&] {
        int wrong = pixels_unlike_a_fresh_repaint(tb.engine, *resources, renderer->background, surface, on_surface);
        if (on_surface) {
            EXPECT_EQ(pixels_unlike_a_fresh_repaint(tb.engine, *resources, renderer->background, surface, false, 3), 0)
                << "unlike SDL's blend";
        }
        return wrong;
    };
    Node* scene = nullptr;
    draw([&](Node& root) {
        scene = &root;
        for (int i = 0; i < 6; ++i)
            box(root, ("Band" + std::to_string(i)).c_str(), 960, 160 + 320 * i, 1920, 320)
                ->add<Image>(Color{0.1f * i, 0.3f, 1 - 0.15f * i, 1});
        Node* view = box(root, "View", 960, 900, 1400, 1000);
        view->add<Image>(Color{0, 0, 0, 0});
        Node* content = view->add_child("Content");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 1400, 3000);
        for (int i = 0; i < 8; ++i) {
            Node* card = box(*content, ("Card" + std::to_string(i)).c_str(), 700, 2850 - 360 * i, 1200, 300);
            card->add<Image>(Color{0.9f, 0.8f, 0.95f, 0.6f + 0.04f * i}, 60);
            box(*card, "Label", 600, 150, 1000, 200)->add<Text>("Tema " + std::to_string(i), 120, Color{1, 1, 1, 1});
        }
        view->add<ScrollView>().content = content;
    });
    ASSERT_TRUE(renderer->draw(tb.engine));
    auto* scroll = child(*scene, "View")->get<ScrollView>();
    auto [left, top] = px(260, 1400);      // the viewport's top left corner
    auto [right, bottom] = px(1660, 400);  // and its bottom right one
    auto pixel = [&](int x, int y) { return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x]; };
    // What the bands show where no card ever goes: left of the cards.
    const Uint32 band_top = pixel(left + 2, top - 1), band_bottom = pixel(left + 2, bottom);
    for (float y : {0.9f, 0.75f, 0.5f, 0.32f, 0.1f, 0.0f, 0.4f}) {
        SCOPED_TRACE(y);
        scroll->set_normalized_position({0, y});
        tb.step();
        ASSERT_TRUE(renderer->draw(tb.engine));
        EXPECT_EQ(unlike_a_repaint(), 0);
        // Just outside the viewport only the bands show; just inside, a card
        // may.
        for (int x = left; x < right; x += 7) {
            EXPECT_EQ(pixel(x, top - 1) & 0xffffff, band_top & 0xffffff) << "above, x " << x;
            EXPECT_EQ(pixel(x, bottom) & 0xffffff, band_bottom & 0xffffff) << "below, x " << x;
        }
    }
    // A card's text changes while the list stands still: the layer follows.
    std::vector<Uint32> before = pixels_of(surface);
    Node* label = child(*scene, "View/Content/Card4/Label");
    label->get<Text>()->content = "Tema 4 · 40 %";
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_TRUE(pixels_of(surface) != before) << "the new text does not show";
    EXPECT_EQ(unlike_a_repaint(), 0);
    // And scrolled on, it stays changed.
    scroll->set_normalized_position({0, 0.6f});
    tb.step();
    ASSERT_TRUE(renderer->draw(tb.engine));
    EXPECT_EQ(unlike_a_repaint(), 0);
}

INSTANTIATE_TEST_SUITE_P(Where, ScrollLayerKept, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "InMemory" : "InATexture"; });

namespace {

// Two renderers of one scene on targets alike: the kept one paints only what
// changed, the other everything at every frame; `on_surface`, both blend
// their layers onto the target's pixels themselves.
class KeptAndFull {
public:
    KeptAndFull(Resources& pictures, int w, int h, bool on_surface = false) {
        for (int i = 0; i < 2; ++i) {
            surfaces_[i] = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            sdl_[i] = SDL_CreateSoftwareRenderer(surfaces_[i]);
            std::string error;
            renderers_[i] = Renderer::create(sdl_[i], pictures, error);
            if (renderers_[i]) renderers_[i]->background = Color::rgb(0x281e50);
            if (renderers_[i] && on_surface) renderers_[i]->set_target_surface(surfaces_[i]);
        }
    }
    ~KeptAndFull() {
        for (int i = 0; i < 2; ++i) {
            renderers_[i].reset();
            SDL_DestroyRenderer(sdl_[i]);
            SDL_FreeSurface(surfaces_[i]);
        }
    }
    bool ok() const { return renderers_[0] && renderers_[1]; }
    Renderer& kept() { return *renderers_[0]; }
    const SDL_Surface* surface() const { return surfaces_[0]; }
    void set_viewport(std::optional<SDL_Rect> v) {
        for (auto& r : renderers_) r->set_viewport(v);
    }
    // Draws a frame on both; whether the kept one presented anything.
    bool draw(Engine& engine) {
        bool drew = renderers_[0]->draw(engine);
        renderers_[1]->invalidate();
        renderers_[1]->draw(engine);
        return drew;
    }
    int pixels_unlike() const {
        std::vector<Uint32> a = pixels_of(surfaces_[0]), b = pixels_of(surfaces_[1]);
        int wrong = 0;
        for (std::size_t i = 0; i < a.size(); ++i) wrong += a[i] != b[i];
        return wrong;
    }

private:
    SDL_Surface* surfaces_[2]{};
    SDL_Renderer* sdl_[2]{};
    std::unique_ptr<Renderer> renderers_[2];
};

void write_leaf_svg(const std::filesystem::path& path) {
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='90'>"
                           "<ellipse cx='30' cy='45' rx='26' ry='40' fill='#f0c060'/>"
                           "<rect x='24' y='10' width='12' height='70' fill='#3070d0' opacity='0.6'/></svg>";
}

}  // namespace

TEST_F(RendererTest, WhatLiesStillUnderATurningPictureIsPaintedOnceAndCopied) {
    // A leaf turning fast, then slowly, over a background, a translucent
    // glow and a card, under a label: after a while what lies under the
    // leaf is one kept picture, painted once, and every frame equals a full
    // repaint. A frame where nothing moved presents nothing; at a new size
    // the kept picture is painted anew.
    write_leaf_svg(dir / "img" / "leaf.svg");
    KeptAndFull pair(*resources, kSide, kSide);
    ASSERT_TRUE(pair.ok());
    Node* leaf = nullptr;
    tb.engine.register_screen("S", [&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Sprite::named("img/leaf.svg"));
        box(root, "Glow", 960, 960, 1500, 1500)->add<Image>(Color{1, 0.9f, 0.6f, 0.4f}, 700);
        box(root, "Card", 700, 1200, 900, 500)->add<Image>(Color{0.3f, 0.25f, 0.6f, 0.8f}, 80);
        leaf = box(root, "Leaf", 960, 960, 700, 1050);
        leaf->add<Image>(Sprite::named("img/leaf.svg"));
        box(root, "Label", 960, 300, 1400, 260)->add<Text>("Hola", 160, Color{1, 1, 1, 1});
    });
    tb.engine.load_screen("S");
    tb.step();
    ASSERT_TRUE(pair.draw(tb.engine));
    auto turn = [&](int frames, float degrees) {
        for (int frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " of turns by " + std::to_string(degrees));
            leaf->rect.rotation.z = std::fmod(leaf->rect.rotation.z + degrees, 360.0f);
            tb.step();
            ASSERT_TRUE(pair.draw(tb.engine));
            ASSERT_EQ(pair.pixels_unlike(), 0);
        }
    };
    turn(40, -47.3f);
    turn(20, -3.1f);
    EXPECT_EQ(pair.kept().backdrop().paints(), 1);
    // The background, the glow and the card; not the leaf nor the label.
    EXPECT_GE(pair.kept().backdrop().count(), 3u);

    tb.step();
    EXPECT_FALSE(pair.kept().draw(tb.engine));
    EXPECT_EQ(pair.kept().backdrop().paints(), 1);

    tb.engine.set_screen_size(150, kSide);
    pair.set_viewport(SDL_Rect{21, 0, 150, kSide});
    turn(40, 5.2f);
    EXPECT_EQ(pair.kept().backdrop().paints(), 2);
}

TEST_F(RendererTest, AListUnderATurningPictureStaysUnderItOnTheTargetsPixels) {
    // A still list of translucent cards, its layer blended onto the target's
    // pixels, over a background and under a leaf that turns: the kept still
    // picture holds the background, not the list (which is not painted into
    // a texture), and every frame equals a full repaint.
    write_leaf_svg(dir / "img" / "leaf.svg");
    KeptAndFull pair(*resources, kSide, kSide, true);
    ASSERT_TRUE(pair.ok());
    Node* leaf = nullptr;
    tb.engine.register_screen("S", [&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Sprite::named("img/leaf.svg"));
        box(root, "Glow", 960, 960, 1500, 1500)->add<Image>(Color{1, 0.9f, 0.6f, 0.4f}, 700);
        Node* view = box(root, "View", 960, 960, 1400, 1400);
        Node* content = view->add_child("Content");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 1400, 3000);
        for (int i = 0; i < 8; ++i)
            box(*content, ("Card" + std::to_string(i)).c_str(), 700, 2850 - 360 * i, 1200, 300)
                ->add<Image>(Color{0.9f, 0.8f, 0.95f, 0.6f + 0.04f * i}, 60);
        view->add<ScrollView>().content = content;
        leaf = box(root, "Leaf", 960, 960, 700, 1050);
        leaf->add<Image>(Sprite::named("img/leaf.svg"));
    });
    tb.engine.load_screen("S");
    tb.step();
    ASSERT_TRUE(pair.draw(tb.engine));
    for (int frame = 0; frame < 80; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        leaf->rect.rotation.z = std::fmod(leaf->rect.rotation.z - 3.1f, 360.0f);
        tb.step();
        ASSERT_TRUE(pair.draw(tb.engine));
        ASSERT_EQ(pair.pixels_unlike(), 0);
    }
    EXPECT_EQ(pair.kept().backdrop().paints(), 1);
    EXPECT_GE(pair.kept().backdrop().count(), 2u);
    // Kept once, in memory: the texture it was painted in is freed.
    EXPECT_EQ(pair.kept().backdrop().texture(), nullptr);
    EXPECT_EQ(pair.kept().backdrop().bytes(), std::size_t(kSide) * kSide * 4);
    tb.step();
    EXPECT_FALSE(pair.kept().draw(tb.engine));

    // The next screen's first frame frees it.
    tb.engine.register_screen("T", [&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Color{0.2f, 0.3f, 0.4f, 1});
    });
    tb.engine.load_screen("T");
    tb.step();
    ASSERT_TRUE(pair.draw(tb.engine));
    EXPECT_EQ(pair.kept().backdrop().bytes(), 0u);
    EXPECT_EQ(pair.pixels_unlike(), 0);
}

TEST_F(RendererTest, APictureStillTurningIsTurnedPieceByPieceAndLooksTurnedWhole) {
    // Sparks in a ring over a background, let go and slowing down: each
    // frame turns them by a few degrees to an angle never drawn before.
    // They are not turned whole each time (no new kept copy per frame) but
    // piece by piece, and look just as a renderer that turns them whole
    // draws them.
    std::ofstream(dir / "img" / "sparks.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='160'>"
           "<path d='M140 80A60 60 0 0 1 80 140' fill='none' stroke='#fff1c2' stroke-width='4' opacity='0.6'/>"
           "<circle cx='30' cy='60' r='7' fill='#ffffff' fill-opacity='0.9'/>"
           "<circle cx='70' cy='20' r='5' fill='#f3c969'/>"
           "<rect x='40' y='110' width='14' height='10' fill='#fff6d8' opacity='0.7'/></svg>";
    KeptAndFull pair(*resources, kSide, kSide, true);
    ASSERT_TRUE(pair.ok());
    Node* sparks = nullptr;
    tb.engine.register_screen("S", [&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Color::rgb(0x3a2f6b));
        sparks = box(root, "Sparks", 960, 960, 1500, 1500);
        sparks->add<Image>(Sprite::named("img/sparks.svg"));
    });
    tb.engine.load_screen("S");
    tb.step();
    ASSERT_TRUE(pair.draw(tb.engine));
    std::size_t copies = 0;
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        sparks->rect.rotation.z = std::fmod(sparks->rect.rotation.z - (10.5f - 0.4f * float(frame)), 360.0f);
        tb.step();
        ASSERT_TRUE(pair.draw(tb.engine));
        if (frame == 2) copies = pair.kept().turned_copies().size();
        // A renderer that never saw them turn draws them turned whole.
        EXPECT_EQ(pixels_unlike_a_fresh_repaint(tb.engine, *resources, pair.kept().background, pair.surface(), true), 0);
    }
    EXPECT_LE(pair.kept().turned_copies().size(), copies);
    tb.step();
    EXPECT_FALSE(pair.kept().draw(tb.engine));
}

TEST_F(RendererTest, PartsTakingTurnsToMoveLeaveTheKeptPictureAlone) {
    // Two leaves over a background and a glow, the lower one moving now and
    // then, the upper one at every other frame: what lies under the lower
    // one is kept once, not painted again each time the lowest change moves.
    write_leaf_svg(dir / "img" / "leaf.svg");
    KeptAndFull pair(*resources, kSide, kSide);
    ASSERT_TRUE(pair.ok());
    Node *low = nullptr, *high = nullptr;
    tb.engine.register_screen("S", [&](Node& root) {
        box(root, "Back", 960, 960, 1920, 1920)->add<Image>(Color::rgb(0x3a2f6b));
        box(root, "Glow", 960, 960, 1500, 1500)->add<Image>(Color{1, 0.9f, 0.6f, 0.4f}, 700);
        low = box(root, "Low", 600, 900, 500, 750);
        low->add<Image>(Sprite::named("img/leaf.svg"));
        box(root, "Card", 1300, 1200, 600, 400)->add<Image>(Color{0.3f, 0.25f, 0.6f, 0.8f}, 80);
        high = box(root, "High", 1300, 900, 500, 750);
        high->add<Image>(Sprite::named("img/leaf.svg"));
    });
    tb.engine.load_screen("S");
    tb.step();
    ASSERT_TRUE(pair.draw(tb.engine));
    for (int frame = 0; frame < 90; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Node* moving = frame % 7 == 0 ? low : high;
        moving->rect.anchored_position.y += frame % 2 ? 20.0f : -20.0f;
        tb.step();
        ASSERT_TRUE(pair.draw(tb.engine));
        ASSERT_EQ(pair.pixels_unlike(), 0);
    }
    EXPECT_GE(pair.kept().backdrop().paints(), 1);
    EXPECT_LE(pair.kept().backdrop().paints(), 2);
}
