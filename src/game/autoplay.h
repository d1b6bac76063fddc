// The autoplayer: plays the whole game as a child would, only through pointer input (taps,
// presses, drags along a path, releases) and the back key, deciding from what is on screen.
// Menu (with a look at the exit dialog), the seven stages, the finish screen, home again.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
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
  // and may run sub-plans (co_await a Plan); the innermost running one is `current`.
  struct Plan {
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;
    struct promise_type {
      std::function<bool()> ready;
      Handle parent;
      Plan get_return_object() { return Plan(Handle::from_promise(*this)); }
      std::suspend_always initial_suspend() noexcept { return {}; }
      struct Final {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
          if (Handle p = h.promise().parent) {
            current = p;
            return p;
          }
          current = {};
          return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
      };
      Final final_suspend() noexcept { return {}; }
      void return_void() {}
      void unhandled_exception() { throw; }
    };
    explicit Plan(Handle handle) : h(handle) {}
    Plan(Plan&& o) noexcept : h(o.h) { o.h = {}; }
    Plan& operator=(Plan&& o) noexcept {
      if (this != &o) {
        if (h) h.destroy();
        h = o.h;
        o.h = {};
      }
      return *this;
    }
    ~Plan() {
      if (h) h.destroy();
    }
    // co_await sub-plan: runs it to its end, then goes on.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      h.promise().parent = parent;
      current = h;
      return h;
    }
    void await_resume() const noexcept {}

    Handle h;
    static inline Handle current;
  };

 private:
  struct Until {
    std::function<bool()> pred;
    bool await_ready() const { return false; }
    void await_suspend(Plan::Handle h) const {
      h.promise().ready = pred;
      Plan::current = h;
    }
    void await_resume() const {}
  };

  // Waits.
  Until until(std::function<bool()> pred) { return {std::move(pred)}; }
  Until nextFrame() { return {[] { return true; }}; }
  Until seconds(double s);
  Until sceneTime(double s);

  // What the player sees.
  GameObject* obj(const std::string& name) const;
  GameObject* wired(const std::string& method) const;  // the button whose tap calls `method`
  bool near(const std::string& name, float x, float y, float eps = 0.02f) const;
  bool draggable(const std::string& name, const std::string& dragClass) const;
  float alphaOf(const std::string& name) const;
  Vec3 tapPoint(GameObject& o) const;

  // What the player does. Each returns a plan to co_await through `run`.
  Plan tap(std::function<GameObject*()> which);
  Plan tapName(std::string name);
  Plan tapWired(std::string method);
  Plan arriveAndTapNext(float x, float y);
  // Presses `tool`, then moves the pointer in `steps` frames so that `probe` (the tool or one
  // of its children) ends on `target`; the pointer stays down.
  Plan dragTo(std::string tool, std::string probe, std::function<Vec3()> target, int steps = 24);
  // Small circles of the pointer around where it is, until `done`.
  Plan rubUntil(std::function<bool()> done, float radius = 0.25f);
  Plan release();
  Plan keyBack();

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

  Runtime* rt_ = nullptr;
  InputState* in_ = nullptr;
  int scene_ = -1;
  double sceneStart_ = 0;
  int menuVisits_ = 0;
  bool nextTapped_ = false;
  bool finished_ = false;
  std::unique_ptr<Plan> plan_;
  Vec3 pointerWorld_{};
};

}  // namespace lr::game
