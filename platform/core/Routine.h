#pragma once
// Timed routines: C++20 coroutines owned by a component and advanced once per frame.
//
//     platform::Routine Blink() {
//         for (;;) { Toggle(); co_await StaticVariables::waitZeroFiveSec; }
//     }
//     StartRoutine(Blink());
//
// Starting one runs it at once up to its first wait. A wait never completes in the frame
// it began. Waits: NextFrame{}, a WaitForSeconds (game time, stands still at time scale
// 0), a WaitForSecondsRealtime, an AsyncOperation finishing, another routine ending.
// Wait objects may be shared by any number of routines; awaiting costs no allocation and
// coroutine frames come from a pool.

#include <coroutine>
#include <cstdint>
#include <exception>

namespace platform {

class Component;
class RoutineScheduler;

// Something a routine can wait for, finished some frames later (an HTTP request, ...).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

// Names one started routine; reads as not running once it ends or is stopped.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 = none
    bool IsEmpty() const { return generation == 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Operation, Routine };

struct WaitState {
    WaitKind kind = WaitKind::None;
    uint64_t frame = 0;  // the frame the wait began in
    double until = 0;    // clock target for GameTime / RealTime
    const AsyncOperation* operation = nullptr;
    RoutineHandle routine;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using CoHandle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine to the scheduler.
    CoHandle Release() {
        CoHandle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(CoHandle h) : handle_(h) {}
    CoHandle handle_;
};

namespace detail {
uint64_t CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();

struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) const noexcept { h.promise().wait = state; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the next frame.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const noexcept {
        return {{WaitKind::Frame, detail::CurrentFrame(), 0, nullptr, {}}};
    }
};

// Wait this many seconds of game time; shareable.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    float Seconds() const { return seconds_; }
    detail::WaitAwaiter operator co_await() const noexcept {
        return {{WaitKind::GameTime,
                 detail::CurrentFrame(),
                 detail::CurrentGameTime() + seconds_,
                 nullptr,
                 {}}};
    }

private:
    float seconds_;
};

// Wait this many seconds of real time (runs on at time scale 0); shareable.
class WaitForSecondsRealtime {
public:
    explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
    float Seconds() const { return seconds_; }
    detail::WaitAwaiter operator co_await() const noexcept {
        return {{WaitKind::RealTime,
                 detail::CurrentFrame(),
                 detail::CurrentRealTime() + seconds_,
                 nullptr,
                 {}}};
    }

private:
    float seconds_;
};

// Wait until an operation is done; no wait when it already is.
struct OperationAwaiter {
    const AsyncOperation& operation;
    bool await_ready() const { return operation.IsDone(); }
    void await_suspend(Routine::CoHandle h) const noexcept {
        h.promise().wait = {WaitKind::Operation, detail::CurrentFrame(), 0, &operation, {}};
    }
    void await_resume() const noexcept {}
};
inline OperationAwaiter operator co_await(const AsyncOperation& op) {
    return {op};
}

// Wait until another routine has ended.
inline detail::WaitAwaiter operator co_await(RoutineHandle routine) {
    return {{WaitKind::Routine, detail::CurrentFrame(), 0, nullptr, routine}};
}

}  // namespace platform
