#include "platform/engine/routine.h"

#include <algorithm>

namespace platform {

class RoutineSlot {
public:
    std::unique_ptr<Routine> routine;
    bool done = false;
};

namespace {
class FunctionRoutine : public Routine {
public:
    explicit FunctionRoutine(std::function<bool()> f) : f_(std::move(f)) {}
    bool step() override { return f_(); }

private:
    std::function<bool()> f_;
};
}  // namespace

bool RoutineHandle::running() const { return slot_ && !slot_->done; }

Runner::~Runner() { stop_all(); }

RoutineHandle Runner::start_routine(std::unique_ptr<Routine> routine) {
    auto slot = std::make_shared<RoutineSlot>();
    slot->routine = std::move(routine);
    slots_.push_back(slot);
    // The first step runs now, inside the starting call. The routine may stop
    // itself (or everything) from inside its step.
    ++stepping_;
    bool again = slot->routine->step();
    --stepping_;
    if (!again) slot->done = true;
    if (slot->done && !stepping_) {
        slot->routine.reset();
        std::erase(slots_, slot);
    }
    return RoutineHandle(slot);
}

RoutineHandle Runner::start_routine(std::function<bool()> step) {
    return start_routine(std::make_unique<FunctionRoutine>(std::move(step)));
}

void Runner::stop(const RoutineHandle& handle) {
    if (!handle.slot_ || handle.slot_->done) return;
    handle.slot_->done = true;
    // The routine object may be the one calling us; drop it after the step.
    if (!stepping_) handle.slot_->routine.reset();
}

void Runner::stop_all() {
    for (auto& s : slots_) {
        s->done = true;
        if (!stepping_) s->routine.reset();
    }
    if (!stepping_) slots_.clear();
}

std::size_t Runner::running_count() const {
    return std::count_if(slots_.begin(), slots_.end(), [](auto& s) { return !s->done; });
}

void Runner::update() {
    // Routines started by these steps are appended and wait for the next frame.
    std::size_t n = slots_.size();
    ++stepping_;
    for (std::size_t i = 0; i < n && i < slots_.size(); ++i) {
        auto slot = slots_[i];
        if (slot->done) continue;
        if (!slot->routine->step()) slot->done = true;
    }
    --stepping_;
    if (stepping_) return;
    for (auto& s : slots_)
        if (s->done) s->routine.reset();
    std::erase_if(slots_, [](auto& s) { return s->done; });
}

}  // namespace platform
