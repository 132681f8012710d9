#pragma once

#include <functional>

#include "platform/engine/kept_object.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "platform/engine/watch.h"
#include "ui/curvas.h"

// The app's tween engine. Every tween is a routine on one runner that makes
// itself on first use and stays across screen loads, so callers only use the
// static operations. The callback gets each value and whether it is the last.
class CustomTweens : public platform::Runner, public Curvas {
public:
    using DelegadoAnimacion = ::DelegadoAnimacion;
    template <class T>
    using Actualizar = std::function<void(T valor, bool terminado)>;

    static platform::RoutineHandle AnimarValor(float inicio, float final, float duracion, Actualizar<float> Update,
                                               float retraso = 0, DelegadoAnimacion tipoAnimacion = nullptr);
    static platform::RoutineHandle AnimarColor(platform::Color inicio, platform::Color final, float duracion,
                                               Actualizar<platform::Color> Update, float retraso = 0,
                                               DelegadoAnimacion tipoAnimacion = nullptr);
    static platform::RoutineHandle AnimarVector3(platform::Vec3 inicio, platform::Vec3 final, float duracion,
                                                 Actualizar<platform::Vec3> Update, float retraso = 0,
                                                 DelegadoAnimacion tipoAnimacion = nullptr);
    static platform::RoutineHandle AnimarVector2(platform::Vec2 inicio, platform::Vec2 final, float duracion,
                                                 Actualizar<platform::Vec2> Update, float retraso = 0,
                                                 DelegadoAnimacion tipoAnimacion = nullptr);

    // Stops one tween without its finished call. An empty handle is ignored;
    // any other handle lowers numTweens, even when the tween had ended.
    static void DetenerAnimacion(const platform::RoutineHandle& cor);
    // Stops every tween on the runner; numTweens is left as it is.
    static void DetenerAnimaciones();

    // The runner, made on demand and again after it was destroyed.
    static CustomTweens& contexto();

    // Tweens started and not yet ended, for inspection only.
    int numTweens = 0;

    // Tweens die with their runner, without a finished call.
    void on_destroy() override { stop_all(); }

private:
    static platform::KeptObject<CustomTweens> mContexto;
};
