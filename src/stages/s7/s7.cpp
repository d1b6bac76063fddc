/*
 * Runs a tap cycle on a timer and tween callbacks. b1p disables the button, sets the character
 * bobbing and grows bb; step2 sends bb off after 1 s, step1 stops the bobbing at 1.1 s, and step3
 * resets bb and re-enables the button at about 2 s. update ends the stage once on the third tap
 * without waiting for that cycle, so step1 to step3 still run afterwards.
 */
#include "stages/s7/s7.h"

#include "effects/attention.h"
#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"

namespace lr::game {

const ClassInfo& s7::info() {
  static const ClassInfo ci = ClassBuilder<s7>("s7")
                                  .field("bg", &s7::bg)
                                  .field("chr", &s7::chr)
                                  .field("bb", &s7::bb)
                                  .field("i", &s7::i)
                                  .field("done", &s7::done)
                                  .method("b1p", &s7::b1p)
                                  .method("step1", &s7::step1)
                                  .method("step2", &s7::step2)
                                  .method("step3", &s7::step3)
                                  .method("step4", &s7::step4)
                                  .method("gonext", &s7::gonext)
                                  .build();
  return ci;
}

void s7::start() {
  rt().traceCall("s7", "step3", CallVia::Direct);
  // Puts bb and the button into their state between taps. It runs before done is set below, so it
  // reads the value the field already has.
  step3();
  i = 0;
  done = true;
  TweenEngine& tw = rt().tweens();
  tw.MoveTo(get(bg), {.x = -4.64f,
                      .y = 0,
                      .time = 5,
                      .ease = Ease::linear,
                      .looptype = LoopType::loop,
                      .islocal = true,
                      .oncomplete = "",
                      .oncompletetarget = gameObject().id()});
  tw.MoveTo(get(chr), {.x = -0.92f,
                       .y = -0.74f,
                       .time = 0.5f,
                       .ease = Ease::linear,
                       .looptype = LoopType::pingPong,
                       .islocal = true,
                       .oncomplete = "",
                       .oncompletetarget = gameObject().id()});
  // The bob is created paused; b1p resumes it and step1 pauses it again.
  tw.Pause(get(chr));
  rt().AddComponent<ScaleBtnEffect>(find("button"));
}

void s7::b1p() {
  ++i;
  find("task").mustAudio().Play();
  GameObject& button = find("button");
  // Disabled until step3, so cycles do not overlap and i rises by one per cycle.
  button.mustTapButton().setEnabled(false);
  rt().tweens().Pause(button);
  rt().tweens().Resume(get(chr));
  // One bob there and back takes 2 x 0.5 s, so in the first cycle the pause falls 0.1 s into the
  // next bob, when bb is already flying off.
  Invoke("step1", 1.1f);
  rt().tweens().ScaleTo(get(bb),
                        {.x = 1, .y = 1, .time = 1, .oncomplete = "step2", .oncompletetarget = gameObject().id()});
}

void s7::step1() { rt().tweens().Pause(get(chr)); }

void s7::step2() {
  rt().tweens().MoveTo(get(bb), {.x = -0.45f,
                                 .y = 4.4f,
                                 .time = 1,
                                 .ease = Ease::easeInBounce,
                                 .oncomplete = "step3",
                                 .oncompletetarget = gameObject().id()});
}

void s7::step3() {
  GameObject& button = find("button");
  rt().tweens().Resume(button);
  rt().tweens().ScaleTo(get(bb), {.x = 0, .y = 0, .time = 0});
  get(bb).setLocalPosition({-0.45f, -0.47f, 0});
  // Once the stage is complete the button stays dead: the cycle still running at the
  // stage end must not bring it back.
  if (done) button.mustTapButton().setEnabled(true);
}

void s7::update() {
  if (i != 3 || !done) return;
  // Cleared so that later updates, which still see i at 3, do not end the stage again.
  done = false;
  rt().tweens().Stop(get(bg));
  rt().tweens().Stop(get(chr));
  rt().traceCall("s7", "step4", CallVia::Direct);
  step4();
  GameObject& button = find("button");
  // Stopped, not just paused as in b1p, because step3 of the third cycle still calls Resume on
  // this button.
  rt().tweens().Stop(button);
  button.mustTapButton().setEnabled(false);
}

void s7::step4() { StageCompleteSequence(*this, 3.8f, 0.44f); }

void s7::gonext() {
  rt().info("1");
  goToScene(*this, 8);
}

}  // namespace lr::game
