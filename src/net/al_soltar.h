#pragma once

#include <functional>
#include <utility>

// Runs its function when the last copy of it goes. The request service keeps
// an answer's callback until the request has ended, answered or not, and
// never calls it after a failure: the callback's release is therefore the one
// sure sign that the request is over. Hold it in a shared_ptr captured by the
// callback.
class AlSoltar {
public:
    explicit AlSoltar(std::function<void()> f) : f_(std::move(f)) {}
    ~AlSoltar() {
        if (f_) f_();
    }
    AlSoltar(const AlSoltar&) = delete;
    AlSoltar& operator=(const AlSoltar&) = delete;

private:
    std::function<void()> f_;
};
