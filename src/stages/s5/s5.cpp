/*
 * Fits two parts, then reuses their index as a counter. Each call of move slides in the next part,
 * and add makes it draggable on arrival; the third call sends in the box instead, whose arrival
 * brings the button. b1p sends the button away and starts countdown, a coroutine that launches its
 * own successor until the total passes 200 and then completes the stage.
 */
#include "stages/s5/s5.h"

#include <string>

#include "effects/attention.h"
#include "platform/scene/field_codec.h"
#include "stages/drag/s5_drag.h"
#include "stages/framework/stage.h"

namespace lr::game {

const ClassInfo& s5::info() {
  static const ClassInfo ci = ClassBuilder<s5>("s5")
                                  .field("box", &s5::box)
                                  .field("button", &s5::button)
                                  .field("i", &s5::i)
                                  .field("count", &s5::count)
                                  .method("move", &s5::move)
                                  .method("add", &s5::add)
                                  .method("boxm", &s5::boxm)
                                  .method("bm", &s5::bm)
                                  .method("b1p", &s5::b1p)
                                  .method("step4", &s5::step4)
                                  .method("gonext", &s5::gonext)
                                  .build();
  return ci;
}

// The button stays disabled until bm, so no tap can start the count while parts are still being
// fitted.
void s5::start() {
  get(button).mustTapButton().setEnabled(false);
  i = 0;
  move();
}

void s5::move() {
  ++i;
  // Calls 1 and 2 move "t1" and "t2". Call 3 leaves i at 3, which is where the counter begins.
  if (i > 2) {
    boxm();
    return;
  }
  rt().tweens().MoveTo(find("t" + std::to_string(i)), {.x = -3.72f,
                                                      .y = -0.51f,
                                                      .ease = Ease::easeOutBounce,
                                                      .oncomplete = "add",
                                                      .oncompletetarget = gameObject().id()});
}

void s5::add() {
  GameObject& part = find("t" + std::to_string(i));
  rt().AddComponent<ButtonEffect>(part);
  rt().AddComponent<s5_drag>(part);
}

void s5::boxm() {
  rt().tweens().MoveTo(get(box), {.x = -2.88f,
                                  .y = -1.21f,
                                  .ease = Ease::easeOutBounce,
                                  .oncomplete = "bm",
                                  .oncompletetarget = gameObject().id()});
}

// The button can be tapped while it is still sliding in.
void s5::bm() {
  GameObject& b = get(button);
  b.mustTapButton().setEnabled(true);
  rt().tweens().MoveTo(b, {.x = -3.42f,
                           .y = -2.54f,
                           .ease = Ease::easeOutBounce,
                           .oncomplete = "",
                           .oncompletetarget = gameObject().id()});
}

// The tap button stays enabled: every further tap starts one more counting chain.
void s5::b1p() {
  find("click").mustAudio().Play();
  rt().tweens().MoveTo(get(button), {.x = -23.42f,
                                     .y = -2.54f,
                                     .ease = Ease::easeOutBounce,
                                     .oncomplete = "",
                                     .oncompletetarget = gameObject().id()});
  // i is not reset here, so after three calls of move the text runs 8, 13, 18 and so on.
  StartCoroutine(countdown(0.05f), "countdown");
}

// The step that passes 200 replaces its own number with "200" in the same frame, so the
// number above 200 is never drawn.
Routine s5::countdown(float duration) {
  co_await wait(duration);
  i += 5;
  get(count).mustText().setText(std::to_string(i));
  // Counting from 3, the 39th step shows 198 and goes on; the 40th reaches 203 and falls through
  // to the ending. That makes 40 waits of 0.05 s, about 2 s.
  if (i <= 200) {
    // A new coroutine takes the next step and this one ends, so the ending below runs once per
    // chain.
    StartCoroutine(countdown(0.05f), "countdown");
    co_return;
  }
  get(count).mustText().setText("200");
  step4();
  setAlpha(find("g1"), 1);
  setAlpha(find("g2"), 1);
  // From here BlinkEffect switches the opacity between 0 and 1 in spells of random length.
  rt().AddComponent<BlinkEffect>(find("g1"));
  rt().AddComponent<BlinkEffect>(find("g2"));
}

void s5::step4() { StageCompleteSequence(*this, 4.1f, -2.14f); }

void s5::gonext() { goToScene(*this, 6); }

}  // namespace lr::game
