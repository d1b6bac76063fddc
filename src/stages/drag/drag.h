// The draggable components. `Drag` is the generic one; `DragBase` holds the common core of
// the per-stage variants (s2_drag ... s6_drag): remember position and sorting order at
// start, pause tweens and lift the sorting order on press, follow the pointer while held,
// and spring back on release. Variants add hint tints and a snap test through the hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace lr::game {

// A list of callbacks without arguments, raised in the order of subscription.
class DragEvent {
 public:
  using Token = int;
  Token subscribe(std::function<void()> fn);
  void unsubscribe(Token t);
  void raise();
  bool empty() const { return subs_.empty(); }

 private:
  std::vector<std::pair<Token, std::function<void()>>> subs_;
  Token next_ = 1;
};

// The pointer's world point at depth `screenPoint.z` (always 0).
Vec3 pointerWorldPoint(const Behaviour& b, Vec3 screenPoint);

class Drag : public Behaviour {
  LR_COMPONENT(Drag)
 public:
  Vec3 screenPoint;
  Vec3 offset;
  DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  bool takesPointer() const override { return true; }
};

class DragBase : public Behaviour {
 public:
  Vec3 screenPoint;
  Vec3 offset;
  DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  Vec3 Pos;
  int sort = 0;

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  bool takesPointer() const override { return true; }

 protected:
  // Hooks of the variants; the defaults do nothing.
  virtual void beforePress() {}      // before the pause of the tweens
  virtual void afterPause() {}       // after the pause, before offset and sorting order
  virtual void afterPress() {}       // after offset and sorting order, before the event
  virtual int heldSortingOrder() const { return 250; }
  // After the object is placed at (p.x, p.y, 0); `p` is the unclamped point.
  virtual void afterPlace(Vec3 /*p*/) {}
  virtual void beforeResume() {}     // on release, before the tweens resume
  virtual void afterResume() {}      // on release, after the tweens resume
  // Variants whose object has a place to go (a slot or a working window): a release there
  // never comes (the snap removes the component), so a release that brings the object back
  // from elsewhere plays the gentle "boing" of a miss, when the scene has one.
  virtual bool hasPlace() const { return false; }

  // The window snap: true when the object's world position lies strictly inside.
  bool insideWindow(float xLow, float yLow, float xHigh, float yHigh) const;
  // The slot snap test shared by s3_drag3, s4_drag and s5_drag: on success removes this
  // component, plays "task", moves and plays "star", hides the part, shows the slot, sets
  // the part's sorting order to 0 and returns true; the caller then calls its controller.
  bool placeSpritesCore(std::string_view first_object, std::string_view second_object);
};

// The part variants (s3_drag3, s4_drag, s5_drag): the slot, named like the part followed by
// "a", shows faintly while the part is held; each drag step runs `place_sprites` with the
// part's and the slot's names, and a successful snap calls the variant's controller step.
class SlotPartDrag : public DragBase {
 public:
  void place_sprites(std::string_view first_object, std::string_view second_object);

 protected:
  virtual float slotAlpha() const = 0;  // the slot's alpha while the part is held
  virtual void snapped() = 0;           // the controller step after a snap
  std::string slotName() const;
  void afterPress() override;
  void afterPlace(Vec3 p) override;
  void beforeResume() override;
  bool hasPlace() const override { return true; }
};

}  // namespace lr::game
