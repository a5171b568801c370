#pragma once
// Undo on the way out, written once: a file half-written, a flag raised for the length of a
// call, a lock count. Replaces try { ... } catch (...) { undo; throw; } undo;
#include <utility>

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() {
        if (active_) f_();
    }
    // The work succeeded: nothing to undo.
    void Release() { active_ = false; }

private:
    F f_;
    bool active_ = true;
};

// auto undo = ScopeExit([&] { ... });
template <class F>
TScopeExit<F> ScopeExit(F f) {
    return TScopeExit<F>(std::move(f));
}

// Sets a value for the scope and puts the old one back on leaving, however it is left.
template <class T>
class TFlagScope {
public:
    TFlagScope(T& target, T value) : target_(target), old_(target) { target_ = std::move(value); }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
    ~TFlagScope() { target_ = std::move(old_); }

private:
    T& target_;
    T old_;
};
