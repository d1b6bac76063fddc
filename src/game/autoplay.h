// The autoplayer: plays the whole game as a child would, only through pointer input (taps,
// presses, drags along a path, releases) and the back key, deciding from what is on screen.
// Menu (with a look at the exit dialog), the seven stages, the finish screen, home again.
#pragma once

#include <coroutine>
#include <functional>
#include <optional>
#include <string>

#include "platform/input_driver.h"
#include "platform/scene/runtime.h"

namespace lr::game {

class Autoplay : public InputDriver {
 public:
  // Seconds of game time a scene may take before the run is called stuck.
  static constexpr double kSceneLimit = 150;

  void beforeFrame(Runtime& rt, InputState& input) override;
  std::optional<int> afterFrame(Runtime& rt) override;

  // A plan: a coroutine of the player's steps. It waits on conditions checked once a frame
  // and may run sub-plans (co_await a Plan); the innermost running one is `current`. A plan's
  // frame frees itself when it ends, and the awaiters and arguments are trivially
  // destructible values: temporaries with destructors inside co_await expressions are
  // mishandled by some compilers we build with.
  struct Plan {
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;
    struct promise_type {
      std::function<bool()> ready;
      Handle parent;
      Plan get_return_object() { return Plan{Handle::from_promise(*this)}; }
      std::suspend_always initial_suspend() noexcept { return {}; }
      struct Final {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle done) noexcept {
          const Handle p = done.promise().parent;
          done.destroy();
          current = p;
          if (p) return p;
          return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
      };
      Final final_suspend() noexcept { return {}; }
      void return_void() {}
      void unhandled_exception() { throw; }
    };
    // co_await sub-plan: runs it to its end, then goes on.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle parent) const noexcept {
      h.promise().parent = parent;
      current = h;
      return h;
    }
    void await_resume() const noexcept {}

    Handle h;
    static inline Handle current;
  };

  // A short object or method name held by value.
  struct Name {
    char s[24] = {};
    Name() = default;
    Name(const char* text);  // NOLINT: names are written as literals
    static Name of(const char* prefix, int n, const char* suffix = "");
    std::string str() const { return s; }
  };

  // Waits: the predicate is kept by the autoplayer until the plan suspends.
  struct Wait {
    Autoplay* self;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Plan::Handle h) const {
      h.promise().ready = std::move(self->pendingReady_);
      Plan::current = h;
    }
    void await_resume() const noexcept {}
  };
  template <class F>
  Wait until(F pred) {
    pendingReady_ = std::move(pred);
    return {this};
  }
  Wait nextFrame() {
    return until([] { return true; });
  }
  Wait seconds(double s);
  Wait sceneTime(double s);

  // What the player sees.
  GameObject* obj(Name name) const;
  GameObject* wired(Name method) const;  // the button whose tap calls `method`
  bool near(Name name, float x, float y, float eps = 0.02f) const;
  bool draggable(Name name, Name dragClass) const;
  float alphaOf(Name name) const;
  bool stage2Done(int chain) const;  // stage 2's dusting, cleaning, drying, rubbing
  Vec3 tapPoint(GameObject& o) const;

  // What the player does.
  Plan tap(Name which, bool byMethod);
  Plan tapName(Name name) { return tap(name, false); }
  Plan tapWired(Name method) { return tap(method, true); }
  Plan arriveAndTapNext(float x, float y);
  Plan tapArrivedNext();
  // A part dragged to its slot (an object) or, when `slot` is empty, to the point `at`.
  struct Part {
    const char* part;
    const char* dragClass;
    const char* slot;
    Vec3 at{};
  };
  using Readiness = bool (*)(Autoplay&);
  int firstDraggable(const Part* parts, int n) const;
  // Places parts as they become draggable until "next" has arrived (then taps it), or until
  // `extra` is ready (then returns).
  Plan placeParts(const Part* parts, int n, Readiness extra = nullptr);
  // Presses `tool`, then moves the pointer in `steps` frames so that `probe` (the tool or one
  // of its children) ends on `target` (an object's position, or `at` when `target` is empty);
  // the pointer stays down.
  Plan dragTo(Name tool, Name probe, Name target, Vec3 at = {}, int steps = 24);
  // Small circles of the pointer around where it is, until `done`.
  Plan rubUntil(bool (*done)(Autoplay&), float radius = 0.25f);
  Plan release();
  Plan keyBack();
  void abandonPlans();

  ~Autoplay() override { abandonPlans(); }

 private:
  Plan planFor(int scene);
  Plan menu();
  Plan stage1();
  Plan stage2();
  Plan stage3();
  Plan stage4();
  Plan stage5();
  Plan stage6();
  Plan stage7();
  Plan finish();

  void point(Vec3 world);
  // True while a full-screen ad holds the game; sets the input that closes it.
  bool closeAd(Runtime& rt, InputState& input);
  // The same for the parental gate, which it closes without answering.
  bool closeGate(Runtime& rt, InputState& input);

  Runtime* rt_ = nullptr;
  InputState* in_ = nullptr;
  int scene_ = -1;
  double sceneStart_ = 0;
  int menuVisits_ = 0;
  bool finished_ = false;
  std::function<bool()> pendingReady_;
  Vec3 pointerWorld_{};
};

}  // namespace lr::game
