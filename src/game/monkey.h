// The random player for storm runs: seeded, it taps, presses and holds, drags (short, and
// long across the screen) and presses back, in bursts at a child's pace, in whatever scene
// is showing, without knowing what the scene wants. Most presses land on something that
// takes a touch (a collider, the close button of a full-screen ad, or the keys of the
// parental gate, which it meets as a child would: pressing them at random), the rest anywhere;
// long drags often end on something to see once the press has shown what it shows, as a
// child drags a tool onto the laptop or a part onto the hint that lit up.
// It never presses the exit dialog's "yes": a quit would end the storm, not test the game.
// The same seed gives the same input for the same game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/random.h"
#include "platform/input_driver.h"
#include "platform/scene/object_id.h"

namespace lr {
class GameObject;
}

namespace lr::game {

class Monkey : public InputDriver {
 public:
  explicit Monkey(uint64_t seed, int fps = 60);

  void beforeFrame(Runtime& rt, InputState& input) override;
  std::optional<int> afterFrame(Runtime& rt) override;

 private:
  enum class Gesture : uint8_t { Rest, Tap, Hold, ShortDrag, LongDrag, Back };

  int frames(float minSeconds, float maxSeconds);
  void next(Runtime& rt);
  void begin(Runtime& rt);
  void bend();
  Vec2 pressPoint(Runtime& rt);
  Vec2 anywhere();
  void visibleSprites(Runtime& rt);  // into candidates_
  Vec2 somethingToSee(Runtime& rt);
  bool onQuitButton(Runtime& rt, Vec2 screen) const;

  Random random_;
  float fps_;
  Gesture gesture_ = Gesture::Rest;
  int frame_ = 0;
  int length_ = 0;  // frames of the current gesture (pointer or key down) or rest
  int settle_ = 0;  // frames a long drag holds still before it moves
  int burstLeft_ = 0;
  Vec2 from_, via_, to_;  // a drag's curve (screen pixels); taps and holds stay at from_
  std::vector<GameObject*> candidates_;
  std::vector<ObjectId> shownAtPress_;  // sprites on screen when the long drag pressed
};

}  // namespace lr::game
