#pragma once

#include "engine/routines/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;

/// What a suspended routine waits for. Every wait lasts at least until the next frame: a wait begun in
/// frame F is first checked in frame F + 1, in the routine phase (after every Update, before LateUpdate).
struct RoutineWait {
    enum class Kind { None, Frames, ScaledSeconds, RealSeconds, Condition, Routine };
    Kind kind = Kind::None;
    int64_t targetFrame = 0; ///< Frames: resume on this frame
    double seconds = 0;      ///< ScaledSeconds / RealSeconds: the length of the wait
    double deadline = 0;     ///< set at the first check, from that frame's clock
    bool deadlineSet = false;
    int64_t sinceFrame = 0;          ///< the frame the wait began
    std::function<bool()> condition; ///< Condition: resume once this returns true
    bool resumeWhen = true;          ///< Condition: WaitUntil resumes on true, WaitWhile on false
    uint64_t routineId = 0;          ///< Routine: resume once that routine has ended
};

/// A routine: a C++20 coroutine run by the engine over frames. Write one as a function returning
/// `Routine` that uses `co_await WaitFrames(n)`, `WaitSeconds(s)`, `WaitRealtime(s)`, `WaitUntil(f)`,
/// `WaitWhile(f)` or `co_await OtherRoutine()`; start it with `Component::StartRoutine`.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
        Component* owner = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Drop();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Drop(); }

    bool Valid() const { return static_cast<bool>(handle_); }

    /// Hands the coroutine over to a scheduler, which owns it from then on.
    Handle Release() { return std::exchange(handle_, {}); }

    /// Awaiting a routine starts it with the awaiting routine's owner and resumes when it has ended.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Drop() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

    Handle handle_;
};

/// A handle to a started routine, for StopRoutine; stays safe to use after the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// --- Waits ---

namespace detail {
/// Common awaiter: records its wait in the routine's promise and always suspends.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};
} // namespace detail

/// Resumes `frames` frames later (at least one), in the routine phase after Update.
detail::WaitAwaiter WaitFrames(int frames = 1);
/// Resumes on the first frame whose scaled time reaches (scaled time of the next frame + seconds);
/// stalls while the time scale is 0.
detail::WaitAwaiter WaitSeconds(double seconds);
/// Resumes on the first frame whose real time reaches (real time at the first check + seconds).
detail::WaitAwaiter WaitRealtime(double seconds);
namespace detail {
WaitAwaiter ConditionWait(std::function<bool()> condition, bool resumeWhen);

/// GCC 12 destroys a temporary closure inside a co_await expression twice (at the end of the expression
/// and again with the routine's frame), so a condition written in place may capture only what needs no
/// destructor: plain pointers, references, numbers. A named callable is copied and is safe to pass.
template <class Condition>
constexpr bool SafeInCoAwait =
    std::is_lvalue_reference_v<Condition> || std::is_trivially_destructible_v<std::remove_cvref_t<Condition>>;
} // namespace detail

/// Resumes on the first frame (from the next one on) where `condition` returns true; checked once a frame.
template <class Condition> detail::WaitAwaiter WaitUntil(Condition&& condition) {
    static_assert(detail::SafeInCoAwait<Condition>,
                  "a condition written in a co_await must capture plain pointers or references only (GCC 12 "
                  "destroys its captures twice); name it first to capture anything else");
    return detail::ConditionWait(std::function<bool()>(std::forward<Condition>(condition)), true);
}
/// Resumes on the first frame (from the next one on) where `condition` returns false.
template <class Condition> detail::WaitAwaiter WaitWhile(Condition&& condition) {
    static_assert(detail::SafeInCoAwait<Condition>,
                  "a condition written in a co_await must capture plain pointers or references only (GCC 12 "
                  "destroys its captures twice); name it first to capture anything else");
    return detail::ConditionWait(std::function<bool()>(std::forward<Condition>(condition)), false);
}

} // namespace engine
