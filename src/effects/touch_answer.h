// Every touch answers: a press that reaches nothing which takes a touch (scenery, empty
// screen) plays a soft sound and a small sparkle at the finger. The scene gives the particle
// object and the audio object; the runtime tells which presses missed.
#pragma once

#include "platform/scene/behaviour.h"

namespace lr::game {

class TouchAnswer : public Behaviour {
  LR_COMPONENT(TouchAnswer)
 public:
  ObjectRef sparkle;  // particle system, moved to the finger and played
  ObjectRef sound;    // audio source

  void update() override;
};

// A tool at work clears what it works on: while `tool` stands within `radius` of this object
// and the `sound` of its work plays, this object's sprite fades out, fully after `seconds`
// of such work. It shows the repair a tool made where the stage itself changes nothing.
class WorkClears : public Behaviour {
  LR_COMPONENT(WorkClears)
 public:
  ObjectRef tool;
  ObjectRef sound;
  float radius = 0.3f;
  float seconds = 3;

  void update() override;
};

}  // namespace lr::game
