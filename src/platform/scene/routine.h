// Timed routines: C++20 coroutines run by the runtime on the main thread. A routine runs
// at once up to its first wait, then resumes in the frame in which its wait is over
// (N seconds of game time, or an HTTP request done). It dies with its object.
//
//   Routine countdown(float duration) {
//     co_await wait(duration);
//     ...
//   }
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace lr {

namespace detail {
// Coroutine frames come from size-classed free lists, so a warm game starts routines
// without touching the heap.
void* routineFrameAlloc(size_t n);
void routineFrameFree(void* p, size_t n) noexcept;
}  // namespace detail

enum class WaitKind : uint8_t { None, Seconds, Http, Frame };

class Routine {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    float waitSeconds = 0;
    uint64_t waitHttp = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    static void* operator new(size_t n) { return detail::routineFrameAlloc(n); }
    static void operator delete(void* p, size_t n) noexcept { detail::routineFrameFree(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// co_await wait(seconds): resume after that much game time (0 = next frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::Seconds;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(float seconds) { return {seconds}; }

// co_await nextFrame(): resume in the next frame.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = WaitKind::Frame; }
  void await_resume() const noexcept {}
};
inline WaitFrame nextFrame() { return {}; }

}  // namespace lr
