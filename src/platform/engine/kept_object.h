#pragma once

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/watch.h"
#include "platform/services.h"

namespace platform {

// A long-lived component on an object kept across screen loads, made again
// when its object went. An object destroyed in this frame is gone already:
// its component lives to the end of the frame, but what it is asked to do
// then is lost with it, so it is never handed out.
template <class T>
class KeptObject {
public:
    // The live component, or nullptr.
    T* get() const {
        return component_ && watch_.alive() && !component_->node().destroying() ? component_ : nullptr;
    }
    // The live component's watch, or a dead one.
    Watch watch() const { return get() ? watch_ : Watch{}; }

    // The live component, or a new one on a new object of that name.
    T& get_or_create(const std::string& object_name) {
        if (T* t = get()) return *t;
        return adopt(engine().create_object(object_name)->template add<T>());
    }

    // The live component, or the one `make` builds (on a root object it
    // made; nullptr when it cannot).
    template <class Make>
    T* get_or_make(Make&& make) {
        if (T* t = get()) return t;
        T* made = make();
        if (made) adopt(*made);
        return made;
    }

private:
    T& adopt(T& t) {
        engine().keep_across_loads(&t.node());
        component_ = &t;
        watch_ = t.watch();
        return t;
    }

    T* component_ = nullptr;
    Watch watch_;
};

}  // namespace platform
