/*
 * Runs the stage as a chain of tweens whose completion callbacks name the next method. start
 * resets i and calls move, which slides in "t1" to "t4", one per call; a part then gets its drag
 * component in add, the tool in step1. The closing chain runs from step2 to step4: the tool
 * follows its path with sound, slides away, and the stage-complete sequence begins.
 */
#include "stages/s4/s4.h"

#include <string>

#include "effects/attention.h"
#include "platform/scene/field_codec.h"
#include "stages/drag/s4_drag.h"
#include "stages/framework/stage.h"

namespace lr::game {

// The oncomplete strings in this class use the names registered here, so renaming a method means
// changing both.
const ClassInfo& s4::info() {
  static const ClassInfo ci = ClassBuilder<s4>("s4")
                                  .field("i", &s4::i)
                                  .method("move", &s4::move)
                                  .method("add", &s4::add)
                                  .method("step1", &s4::step1)
                                  .method("step2", &s4::step2)
                                  .method("step3", &s4::step3)
                                  .method("step4", &s4::step4)
                                  .method("gonext", &s4::gonext)
                                  .build();
  return ci;
}

void s4::start() {
  i = 0;
  move();
}

void s4::move() {
  // Counted up before the name is built, so the first call after start moves "t1". A fifth call
  // returns with i at 5 and moves nothing.
  ++i;
  if (i > 4) return;
  rt().tweens().MoveTo(find("t" + std::to_string(i)), {.x = -3.28f,
                                                      .y = -1.6f,
                                                      .ease = Ease::linear,
                                                      .oncomplete = i <= 3 ? "add" : "step1",
                                                      .oncompletetarget = gameObject().id()});
}

void s4::add() {
  // i still names the object that has just slid in, provided move has not been called again
  // meanwhile.
  GameObject& part = find("t" + std::to_string(i));
  rt().AddComponent<ScaleBtnEffect>(part);
  rt().AddComponent<s4_drag>(part);
}

void s4::step1() {
  GameObject& tool = find("t" + std::to_string(i));
  rt().AddComponent<ScaleBtnEffect>(tool);
  rt().AddComponent<s4_drag2>(tool);
}

void s4::step2() {
  find("wp").mustAudio().Play();
  rt().tweens().MoveTo(find("t4"), {.path = rt().tweens().path("yes"),
                                    .time = 5,
                                    .ease = Ease::linear,
                                    .oncomplete = "step3",
                                    .oncompletetarget = gameObject().id()});
}

void s4::step3() {
  find("wp").mustAudio().Stop();
  rt().tweens().MoveTo(find("t4"), {.x = -13.28f,
                                    .y = -1.6f,
                                    .ease = Ease::linear,
                                    .oncomplete = "step4",
                                    .oncompletetarget = gameObject().id()});
}

void s4::step4() { StageCompleteSequence(*this, 4.1f, -2.14f); }

void s4::gonext() { goToScene(*this, 5); }

}  // namespace lr::game
