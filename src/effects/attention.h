// Attention effects: small components that make their object rock, pulse, spin, nudge or
// blink by themselves, and one that lets the player turn an object by dragging around it.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"

namespace lr::game {

class ButtonEffect : public Behaviour {
  LR_COMPONENT(ButtonEffect)
 public:
  void start() override;
};

class ScaleBtnEffect : public Behaviour {
  LR_COMPONENT(ScaleBtnEffect)
 public:
  void start() override;
};

class LoopRotate : public Behaviour {
  LR_COMPONENT(LoopRotate)
 public:
  void start() override;
};

class Rotation : public Behaviour {
  LR_COMPONENT(Rotation)
 public:
  void start() override;
};

class ArrowEffect : public Behaviour {
  LR_COMPONENT(ArrowEffect)
 public:
  void start() override;
};

class DownArrowEffect : public Behaviour {
  LR_COMPONENT(DownArrowEffect)
 public:
  void start() override;
};

class LeftArrowEffect : public Behaviour {
  LR_COMPONENT(LeftArrowEffect)
 public:
  void start() override;
};

class BlinkEffect : public Behaviour {
  LR_COMPONENT(BlinkEffect)
 public:
  float time = 0;  // seconds of the current wait
  void start() override;
  Routine blinkEffect();
};

class ReadyEffect : public Behaviour {
  LR_COMPONENT(ReadyEffect)
 public:
  void start() override;
  Routine readyEff();
};

class RotateAxix : public Behaviour {
  LR_COMPONENT(RotateAxix)
 public:
  float baseAngle = 0;  // degrees between the pointer's direction and the object's right axis
  void onPointerDown() override;
  void onPointerDrag() override;
  bool takesPointer() const override { return true; }

 private:
  // The pointer's screen position relative to the object's own screen point.
  Vec2 pointerOffset() const;
};

}  // namespace lr::game
