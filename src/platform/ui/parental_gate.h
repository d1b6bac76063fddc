// The parental gate: in family mode every address that would leave the game waits behind a
// grown-up's sum ("27 + 8 ="), answered on a number pad. A child tapping at random passes
// about one attempt in 1,200 (README, "The parental gate"); the numbers are new each time,
// so copying a parent's taps seldom passes either. The runtime owns one and shows it above everything
// (the scene and the ad overlay); while it is open the game stands still as under a
// full-screen ad and the pointer and the back key go to the gate only.
//
// A wrong answer, the close key or the back key closes it with nothing opened; the third
// wrong answer in a row also keeps it shut for 30 s of frame time, during which a request
// shows nothing. A right answer opens the address once.
//
// Its keys are rectangles of its own in design-size screen pixels, not scene objects, so
// they take no part in scene order, hit tests or loads; their names (`keyNames`) let the
// headless script, the random player and the autoplayer find them.
//
// Trace: {"ev":"gate","op":"open"|"passed"|"failed"|"closed","url":...}, with "a" and "b"
// on open, "answer", "tries" and "locked" on failed, "by" ("close", "back" or "lock") on
// closed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/random.h"
#include "platform/scene/runtime.h"

namespace lr {

class ParentalGate final : public Overlay {
 public:
  static constexpr float kLockSeconds = 30;
  static constexpr int kWrongBeforeLock = 3;
  static constexpr int kMaxDigits = 3;

  // A key: where it is (screen pixels at the design size, origin bottom-left).
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 centre() const { return {x + w / 2, y + h / 2}; }
  };
  // Key indexes: 0-9 the digits, then delete, OK and close.
  static constexpr int kDelete = 10, kOk = 11, kClose = 12, kKeyCount = 13;
  static const std::array<std::string_view, kKeyCount>& keyNames();
  static Rect keyRect(int key);
  // The key of that name ("gate_key_0" ... "gate_key_9", "gate_delete", "gate_ok",
  // "gate_close"), or nullopt.
  static std::optional<int> keyNamed(std::string_view name);

  // `open` is called with the address once the sum is answered right; `shown` when the gate
  // opens and closes.
  ParentalGate(Trace& trace, uint64_t seed, std::function<void(std::string_view)> open,
               std::function<void(bool)> shown);

  // Asks to leave for `url`: a new sum, or, while locked, nothing but a trace line. A request
  // while the gate is open is dropped: it already asks for one address.
  void ask(std::string_view url);
  bool isOpen() const { return open_; }
  bool locked() const { return lockLeft_ > 0; }
  int a() const { return a_; }
  int b() const { return b_; }
  const std::string& typed() const { return typed_; }
  // The back key was let go: closes an open gate.
  void back();

  // --- Overlay: every frame (the lock's clock), then the pointer and drawing while open ---
  void beginFrame(float dt) override;
  void pointer(Vec2 screen, bool down, bool pressed, bool released) override;
  void draw(std::vector<DrawItem>& items, const Camera& camera) override;

 private:
  void press(int key);
  void close(std::string_view by);
  void answer();
  int keyAt(Vec2 screen) const;

  Trace& trace_;
  Random random_;
  std::function<void(std::string_view)> openAddress_;
  std::function<void(bool)> shown_;
  bool open_ = false;
  std::string url_;
  int a_ = 0, b_ = 0;
  std::string question_;
  std::string typed_;
  int wrongInARow_ = 0;
  double lockLeft_ = 0;
  int pressedKey_ = -1;  // the key under the press, -1 for none
  bool down_ = false;
};

}  // namespace lr
