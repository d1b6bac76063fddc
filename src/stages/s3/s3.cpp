/*
 * Leads two tools and a part through the stage one after the other. Each bounces in, and the
 * callback at the end of that move makes it draggable. For a tool, snapping into its window leads
 * to startWork(), a timer of 3 s and endWork(), whose exit tween names the step that brings in the
 * next object. wm1(), wwm1() and step7() are not scheduled by any method here: the chain pauses at
 * each of them until the player has placed the object.
 */
#include "stages/s3/s3.h"

#include <string>

#include "effects/attention.h"
#include "platform/scene/field_codec.h"
#include "stages/drag/s3_drag.h"
#include "stages/framework/stage.h"

namespace lr::game {

const ClassInfo& s3::info() {
  // The names handed to bounceIn(), startWork() and endWork() match entries in this list, so keep
  // the strings and the methods in step.
  static const ClassInfo ci = ClassBuilder<s3>("s3")
                                  .field("t1", &s3::t1)
                                  .field("t2", &s3::t2)
                                  .field("t3", &s3::t3)
                                  .method("step1", &s3::step1)
                                  .method("step2", &s3::step2)
                                  .method("step3", &s3::step3)
                                  .method("step4", &s3::step4)
                                  .method("step5", &s3::step5)
                                  .method("step6", &s3::step6)
                                  .method("step7", &s3::step7)
                                  .method("wm1", &s3::wm1)
                                  .method("wm2", &s3::wm2)
                                  .method("wwm1", &s3::wwm1)
                                  .method("wwm2", &s3::wwm2)
                                  .method("gonext", &s3::gonext)
                                  .build();
  return ci;
}

void s3::start() { step1(); }

void s3::step1() { bounceIn(t1, "step2"); }

void s3::step2() {
  GameObject& tool = get(t1);
  // The drag is added only after the bounce has ended, so the tween and the player's hand do not
  // move the tool at the same time.
  rt().AddComponent<s3_drag>(tool);
  rt().AddComponent<ButtonEffect>(tool);
}

void s3::wm1() { startWork("ww1", "wm2"); }

void s3::wm2() { endWork(t1, "w1", "ww1", "step3"); }

void s3::step3() { bounceIn(t2, "step4"); }

void s3::step4() {
  GameObject& tool = get(t2);
  rt().AddComponent<s3_drag2>(tool);
  rt().AddComponent<ButtonEffect>(tool);
}

// Second round of the same work cycle, with its own spinner "ww2" and its own end step.
void s3::wwm1() { startWork("ww2", "wwm2"); }

void s3::wwm2() { endWork(t2, "w2", "ww2", "step5"); }

void s3::step5() { bounceIn(t3, "step6"); }

void s3::step6() {
  GameObject& part = get(t3);
  rt().AddComponent<s3_drag3>(part);
  rt().AddComponent<ButtonEffect>(part);
}

void s3::step7() { StageCompleteSequence(*this, 4.1f, -2.14f); }

void s3::gonext() { goToScene(*this, 4); }

// No duration is given, so the tween engine's default applies. All three objects arrive at the
// same point, which is free again because each tool has left before the next object comes.
void s3::bounceIn(ObjectRef obj, std::string_view then) {
  rt().tweens().MoveTo(get(obj), {.x = -2.86f,
                                  .y = -2.01f,
                                  .ease = Ease::easeOutBounce,
                                  .oncomplete = std::string(then),
                                  .oncompletetarget = gameObject().id()});
}

// The hints stay shown while the tool works: the press that snapped it never gets its release.
void s3::startWork(std::string_view spinner, std::string_view done) {
  GameObject& s = find(spinner);
  // Tweens still running on the spinner are stopped before LoopRotate takes over its motion.
  rt().tweens().Stop(s);
  rt().AddComponent<LoopRotate>(s);
  find("wp").mustAudio().Play();
  Invoke(done, 3);
}

// The spinner keeps turning, hidden.
void s3::endWork(ObjectRef tool, std::string_view hint, std::string_view spinner, std::string_view then) {
  find("wp").mustAudio().Stop();
  setAlpha(find(hint), 0);
  setAlpha(find(spinner), 0);
  // The next step waits for this tween, so the following object enters only after the tool has
  // left on the right.
  rt().tweens().MoveTo(get(tool), {.x = 23.78f,
                                   .y = -1.2f,
                                   .ease = Ease::easeInBounce,
                                   .oncomplete = std::string(then),
                                   .oncompletetarget = gameObject().id()});
}

}  // namespace lr::game
