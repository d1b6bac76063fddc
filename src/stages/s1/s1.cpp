/*
 * Runs the stage as a chain of callbacks in which a finished clip, tween or timer starts the next
 * step. The lamp's swing is a separate loop that the rest does not wait for. The main chain begins
 * with b1p(): the clip's end calls stop(), the spark's arrival calls step1(), and a second later
 * movenext() ends the stage.
 */
#include "stages/s1/s1.h"

#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"

namespace lr::game {

const ClassInfo& s1::info() {
  // Invoke and oncomplete name methods by strings that match these entries, so a rename has to
  // change both. stop() is not listed because the animator receives it as a lambda.
  static const ClassInfo ci = ClassBuilder<s1>("s1")
                                  .field("lamp", &s1::lamp)
                                  .field("laptop", &s1::laptop)
                                  .field("spark", &s1::spark)
                                  .method("moverdand", &s1::moverdand)
                                  .method("b1p", &s1::b1p)
                                  .method("step1", &s1::step1)
                                  .method("movenext", &s1::movenext)
                                  .method("gonext", &s1::gonext)
                                  .build();
  return ci;
}

void s1::start() { Invoke("moverdand", 0.1f); }

void s1::moverdand() {
  rt().tweens().RotateTo(get(lamp), {.z = rt().random().Range(-45.0f, 48.15f),
                                     .time = 1,
                                     .ease = Ease::linear,
                                     .oncomplete = "moverdand",
                                     .oncompletetarget = gameObject().id()});
}

void s1::b1p() {
  if (tapped_) return;
  tapped_ = true;
  setAlpha(find("i"), 0);
  find("click").mustAudio().Play();
  SpriteAnimator& anim = get(laptop).mustAnimator();
  anim.Play();
  anim.setCompletedHandler(this, "stop", [this](SpriteAnimator& a, const SpriteClip& c) { stop(a, c); });
}

void s1::stop(SpriteAnimator& /*args1*/, const SpriteClip& /*args2*/) {
  find("sps").mustAudio().Play();
  rt().tweens().MoveTo(get(spark), {.path = rt().tweens().path("go"),
                                    .time = 3,
                                    .ease = Ease::linear,
                                    .oncomplete = "step1",
                                    .oncompletetarget = gameObject().id()});
}

void s1::step1() {
  find("sps").mustAudio().Stop();
  find("sk").mustParticles().Play();
  // The spark goes only on arrival, when its path tween has finished with it.
  rt().Destroy(get(spark));
  rt().tweens().ScaleTo(find("ss"), {.x = 1, .y = 1, .time = 0.9f});
  Invoke("movenext", 1);
}

void s1::movenext() {
  // tapped_ already blocks a second run; this also switches the button itself off.
  find("laptop").mustTapButton().setEnabled(false);
  StageCompleteSequence(*this, 4.1f, -2.14f);
}

void s1::gonext() { goToScene(*this, 2); }

}  // namespace lr::game
