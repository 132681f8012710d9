#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/component.h"

namespace platform {

// A frame-stepped task. step() returns true to run again next frame, false
// when it is done.
class Routine {
public:
    virtual ~Routine() = default;
    virtual bool step() = 0;
};

class RoutineSlot;

// Names a started routine. It stays valid (non-empty) after the routine has
// ended; stopping an ended routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit operator bool() const { return slot_ != nullptr; }
    bool running() const;
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    friend class Runner;
    explicit RoutineHandle(std::shared_ptr<RoutineSlot> s) : slot_(std::move(s)) {}
    std::shared_ptr<RoutineSlot> slot_;
};

// Steps its routines once per frame, in the order they were started. The
// first step runs inside start_routine(); routines started during a frame's steps are
// not stepped again in that frame.
class Runner : public Component {
public:
    ~Runner() override;

    RoutineHandle start_routine(std::unique_ptr<Routine> routine);
    RoutineHandle start_routine(std::function<bool()> step);
    void stop(const RoutineHandle& handle);
    void stop_all();
    std::size_t running_count() const;

    void update() override;
    void on_destroy() override { stop_all(); }
    bool animating() const override { return running_count() > 0; }

private:
    std::vector<std::shared_ptr<RoutineSlot>> slots_;
    int stepping_ = 0;  // depth of steps under way; cleanup waits for 0
};

}  // namespace platform
