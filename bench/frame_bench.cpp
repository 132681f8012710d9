// The frame time (update and draw) of a screen while something on it moves,
// on SDL's software renderer, frame by frame beside one full-screen copy
// (frame_timing.h), interleaved in one process so a busy machine weighs on
// both. Scenes:
//   sphere  the messages screen's energy sphere wound by a finger going round it
//   spin    the same sphere's sparks turning on after the finger lets go: wound
//           for a few frames, let go, and only the frames of the after-spin
//           are counted
//   themes  the meditations' theme list dragged up and down
//   ladder  the levels' road dragged up and down
// Reports the medians and their ratio, against the target.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "app/pantallas.h"
#include "app_services.h"
#include "frame_timing.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/sdl/render/renderer.h"
#include "screens/messages/controlador_menu_mensaje.h"

namespace {

using platform::Node;
using platform::Vec2;
constexpr int kWarmUp = 60;
constexpr double kTarget = 2;

// Where a node's centre is, in pixels.
Vec2 centre_px(platform::Engine& engine, const Node& n) {
    Vec2 size = n.size();
    Vec2 c{(0.5f - n.rect.pivot.x) * size.x, (0.5f - n.rect.pivot.y) * size.y};
    return engine.canvas_to_pixel(n.local_to_canvas().apply(c));
}

struct Scene {
    const char* screen;
    const char* title;
    // Once the screen is up: gets it to where the motion starts; false when
    // it cannot.
    std::function<bool(platform::Engine&)> begin;
    // Before each frame: the motion's next step; false when the frame it
    // leads to is not one the scene measures.
    std::function<bool(platform::Engine&, int frame)> step;
};

// A finger held down on the scroll view and moved 30 px a frame, turning
// back at either end of the list and before it leaves the screen.
Scene drag_scene(const char* screen, const char* title, std::string view) {
    struct Drag {
        Vec2 at;
        float dy = -30;
        platform::ScrollView* scroll = nullptr;
        float screen_h = 0;
    };
    auto d = std::make_shared<Drag>();
    return {screen, title,
            [view, d](platform::Engine& e) {
                Node* n = e.find(view);
                d->scroll = n ? n->get<platform::ScrollView>() : nullptr;
                if (!d->scroll) return false;
                d->at = centre_px(e, *n);
                d->screen_h = float(e.screen_height());
                e.pointer_down(d->at);
                return true;
            },
            [d](platform::Engine& e, int) {
                // Pixels grow downwards: a finger going up shows what lies below.
                float y = d->scroll->normalized_position().y;
                if ((d->dy < 0 && (y <= 0.0f || d->at.y < 100)) ||
                    (d->dy > 0 && (y >= 1.0f || d->at.y > d->screen_h - 100)))
                    d->dy = -d->dy;
                d->at.y += d->dy;
                e.pointer_move(d->at);
                return true;
            }};
}

// The sphere's scene: wound for as long as the bench runs or, with
// `let_go`, wound for kWindFrames and then let go for kSpinFrames, over and
// over, with only the let-go frames measured (the sparks turning on).
Scene sphere_scene(bool let_go) {
    struct Finger {
        double angle = 0;
        Vec2 centre;
        bool down = true;
    };
    auto f = std::make_shared<Finger>();
    constexpr float kRadius = 300;
    // The after-spin slows to a stop in half a second.
    constexpr int kWindFrames = 10, kSpinFrames = 28;
    auto finger = [f] {
        return Vec2{f->centre.x + kRadius * float(std::cos(f->angle)), f->centre.y - kRadius * float(std::sin(f->angle))};
    };
    return {"MensajeAngelical", let_go ? "sphere spinning on after the finger lets go" : "sphere being wound",
            [f, finger](platform::Engine& e) {
                Node* root = e.find("MensajeAngelical");
                auto* c = root ? root->get<ControladorMenuMensaje>() : nullptr;
                Node* area = e.find("MensajeAngelical/Esfera/AreaToque");
                if (!c || !area) return false;
                // Wound for as long as the bench runs, never to the message.
                c->giros = 1 << 20;
                c->MostrarEsfera();
                // Its fade-in takes a second.
                for (int i = 0; i < 70; ++i) e.frame(1.0f / 60);
                f->centre = centre_px(e, *area);
                e.pointer_down(finger());
                return true;
            },
            [f, finger, let_go](platform::Engine& e, int frame) {
                if (let_go) {
                    int at = frame % (kWindFrames + kSpinFrames);
                    if (at == kWindFrames) {
                        e.pointer_up(finger());
                        f->down = false;
                    } else if (at == 0 && !f->down) {
                        e.pointer_down(finger());
                        f->down = true;
                    }
                    if (!f->down) return true;
                }
                // As the messages' end-to-end test winds it: a finger going
                // round at 0.017 turns in half a second.
                f->angle += 2 * 3.14159265358979 * 0.017 / 30;
                e.pointer_move(finger());
                return !let_go;
            }};
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, w = 1080, h = 2340;
    std::string which = "sphere";
    const char* shot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--scene") == 0) which = argv[i + 1];
        if (std::strcmp(argv[i], "--size") == 0 && !bench::parse_size(argv[i + 1], w, h)) return 2;
        // A picture of the last frame, to compare looks.
        if (std::strcmp(argv[i], "--screenshot") == 0) shot = argv[i + 1];
    }
    Scene scene;
    if (which == "sphere" || which == "spin")
        scene = sphere_scene(which == "spin");
    else if (which == "themes")
        scene = drag_scene("MenuMeditaciones", "theme list scrolling", "MenuMeditaciones/PanelTemas/Scroll");
    else if (which == "ladder")
        scene = drag_scene("Niveles", "levels ladder scrolling", "Niveles/Scroll");
    else {
        std::fprintf(stderr, "unknown scene %s (sphere, spin, themes, ladder)\n", which.c_str());
        return 2;
    }

    if (!bench::start_sdl()) return 1;
    int status = 0;
    {
        // The reference draws in a window of its own, so it does not spoil
        // the pixels the app's window keeps between frames.
        bench::Window window(w, h), reference(w, h);
        if (!window.ok() || !reference.ok()) {
            std::fprintf(stderr, "window: %s\n", SDL_GetError());
            return 1;
        }
        AppServices app;
        std::string error;
        auto renderer = platform::Renderer::create(window.sdl(), app.resources(), error);
        if (!renderer) {
            std::fprintf(stderr, "renderer: %s\n", error.c_str());
            return 1;
        }
        app.engine.set_screen_size(w, h);
        RegistrarPantallas(app.engine);
        app.engine.load_screen(scene.screen);
        for (int i = 0; i < 3; ++i) {
            app.engine.frame(1.0f / 60);
            renderer->draw(app.engine);
        }
        if (app.engine.current_screen() != scene.screen || !scene.begin(app.engine)) {
            std::fprintf(stderr, "%s: the scene did not open\n", scene.title);
            return 1;
        }

        std::vector<double> app_ms, ref_ms;
        int painted = 0, counted = 0;
        for (int i = 0; counted < frames; ++i) {
            bool measured = scene.step(app.engine, i);
            auto t = bench::Clock::now();
            app.engine.frame(1.0f / 60);
            bool drew = renderer->draw(app.engine);
            if (drew) SDL_RenderPresent(window.sdl());
            double a = bench::ms_since(t);
            double r = reference.reference_frame();
            if (i < kWarmUp || !measured) continue;
            ++counted;
            app_ms.push_back(a);
            ref_ms.push_back(r);
            painted += drew;
        }
        if (painted < frames * 9 / 10) {
            std::fprintf(stderr, "%s: only %d of %d frames painted; the motion did not happen\n", scene.title,
                         painted, frames);
            status = 1;
        }
        if (shot) {
            // The picture once the motion stops: one more frame with nothing moved.
            app.engine.frame(1.0f / 60);
            if (renderer->draw(app.engine)) SDL_RenderPresent(window.sdl());
            renderer->save_png(shot);
        }
        double a = bench::median(app_ms), r = bench::median(ref_ms);
        std::printf(
            "%s (software renderer, %dx%d, median of %d): app %.2f ms, full-screen copy %.2f ms, ratio %.2f "
            "(target <= %g)%s\n",
            scene.title, w, h, frames, a, r, a / r, kTarget, a / r <= kTarget ? "" : "  TARGET MISSED");
    }
    bench::stop_sdl();
    return status;
}
