/*
 * Runs value animations as routines on one shared runner. The four Animar functions go through
 * Iniciar, which settles the curve, counts the tween in numTweens and starts an Interpolacion.
 * From then on each step either waits out the delay or advances the time and hands the eased value
 * to the callback. A tween that runs to its end lowers the count itself, one step after its last
 * call; DetenerAnimacion lowers it for one stopped early.
 */
#include "ui/custom_tweens.h"

#include <algorithm>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/kept_object.h"
#include "platform/services.h"

using platform::Color;
using platform::RoutineHandle;
using platform::Vec2;
using platform::Vec3;

platform::KeptObject<CustomTweens> CustomTweens::mContexto;

namespace {

// The curve applied to each component alone, all at the same time u.
float Evaluar(DelegadoAnimacion f, float a, float b, float u) { return f(a, b, u); }
Color Evaluar(DelegadoAnimacion f, Color a, Color b, float u) {
    return {f(a.r, b.r, u), f(a.g, b.g, u), f(a.b, b.b, u), f(a.a, b.a, u)};
}
Vec3 Evaluar(DelegadoAnimacion f, Vec3 a, Vec3 b, float u) { return {f(a.x, b.x, u), f(a.y, b.y, u), f(a.z, b.z, u)}; }
Vec2 Evaluar(DelegadoAnimacion f, Vec2 a, Vec2 b, float u) { return {f(a.x, b.x, u), f(a.y, b.y, u)}; }

template <class T>
class Interpolacion : public platform::Routine {
public:
    // A zero duration becomes 0.001, so t_ / d_ stays defined and the final value is still
    // delivered. A negative one is kept, and the tween then ends on its first step without a
    // finished call.
    Interpolacion(CustomTweens& runner, T a, T b, float d, CustomTweens::Actualizar<T> Update, float r,
                  DelegadoAnimacion curva, bool llamadaInicial)
        : runner_(runner), a_(a), b_(b), d_(d == 0 ? 0.001f : d), r_(r), curva_(curva), Update_(std::move(Update)),
          llamadaInicial_(llamadaInicial) {}

    bool step() override {
        if (llamadaInicial_) {
            // Two-component tweens show their start value at once, even
            // through a delay.
            llamadaInicial_ = false;
            Llamar(Evaluar(curva_, a_, b_, 0.0f), false);
        }
        // Tested before advancing: the step that delivers the final value still returns true, and
        // the routine ends on the next one.
        if (!(t_ < d_)) {
            --runner_.numTweens;
            return false;
        }
        float dt = platform::engine().delta_time();
        // With a delay of 0.05 and frames of 0.02, r_ goes 0.03, 0.01, -0.01, and the fourth step
        // is the first to advance t_.
        if (r_ > 0) {
            // The step that runs the delay out does not advance the tween.
            r_ -= dt;
            return true;
        }
        // The cap makes t_ exactly d_ at the end, so the last call gets the curve at 1 and the
        // equality test for terminado holds despite rounding.
        t_ = std::min(t_ + dt, d_);
        Llamar(Evaluar(curva_, a_, b_, t_ / d_), t_ == d_);
        return true;
    }

private:
    void Llamar(const T& valor, bool terminado) {
        if (Update_) Update_(valor, terminado);
    }

    CustomTweens& runner_;
    T a_, b_;
    float d_, r_;
    DelegadoAnimacion curva_;
    CustomTweens::Actualizar<T> Update_;
    bool llamadaInicial_;
    float t_ = 0;
};

template <class T>
RoutineHandle Iniciar(T a, T b, float d, CustomTweens::Actualizar<T> Update, float r, DelegadoAnimacion curva,
                      bool llamadaInicial = false) {
    if (!curva) curva = Lineal;
    CustomTweens& runner = CustomTweens::contexto();
    ++runner.numTweens;
    return runner.start_routine(
        std::make_unique<Interpolacion<T>>(runner, a, b, d, std::move(Update), r, curva, llamadaInicial));
}

}  // namespace

RoutineHandle CustomTweens::AnimarValor(float inicio, float final, float duracion, Actualizar<float> Update,
                                        float retraso, DelegadoAnimacion tipoAnimacion) {
    return Iniciar(inicio, final, duracion, std::move(Update), retraso, tipoAnimacion);
}

RoutineHandle CustomTweens::AnimarColor(Color inicio, Color final, float duracion, Actualizar<Color> Update,
                                        float retraso, DelegadoAnimacion tipoAnimacion) {
    return Iniciar(inicio, final, duracion, std::move(Update), retraso, tipoAnimacion);
}

RoutineHandle CustomTweens::AnimarVector3(Vec3 inicio, Vec3 final, float duracion, Actualizar<Vec3> Update,
                                          float retraso, DelegadoAnimacion tipoAnimacion) {
    return Iniciar(inicio, final, duracion, std::move(Update), retraso, tipoAnimacion);
}

// The final true asks for an extra call at time 0. The other kinds make their first call only
// after the delay, already one frame into the curve.
RoutineHandle CustomTweens::AnimarVector2(Vec2 inicio, Vec2 final, float duracion, Actualizar<Vec2> Update,
                                          float retraso, DelegadoAnimacion tipoAnimacion) {
    return Iniciar(inicio, final, duracion, std::move(Update), retraso, tipoAnimacion, true);
}

void CustomTweens::DetenerAnimacion(const RoutineHandle& cor) {
    if (!cor) return;
    CustomTweens& runner = contexto();
    --runner.numTweens;
    runner.stop(cor);
}

void CustomTweens::DetenerAnimaciones() { contexto().stop_all(); }

CustomTweens& CustomTweens::contexto() { return mContexto.get_or_create("TweenManager"); }
