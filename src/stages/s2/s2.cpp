/*
 * Drives four tool tasks as one chain of callbacks. In each task a button slides in and becomes
 * tappable, the tap swaps it for its tool, and the arriving tool gets a drag component. The
 * sensors in s2_col then change opacities, or call cleaner() and dry(), which shrink the touched
 * spot. update() watches these values; when a task reaches its goal it clears that task's flag and
 * sends the tool away with the name of the step to follow.
 */
#include "stages/s2/s2.h"

#include <algorithm>
#include <initializer_list>

#include "effects/attention.h"
#include "platform/scene/field_codec.h"
#include "stages/drag/s2_drag.h"
#include "stages/framework/stage.h"

namespace lr::game {

namespace {
constexpr float kToolY = -1.2f;
constexpr float kButtonY = -0.78f;
// Where t2 and t3 are put back after each spot. It lies close to the point where tapped() lands a
// tool, (3.78, -1.2), but is not the same point.
constexpr Vec3 kToolHome{3.8f, -1.13f, 0};

void hideSpotMarkers(const Behaviour& b) {
  for (const char* marker : {"i1", "i2", "i3"}) setAlpha(b.find(marker), 0);
}

// A spot is done when its x scale is exactly 0, as a completed scale tween leaves it.
bool allScaledAway(const Behaviour& b, std::initializer_list<const char*> spots) {
  return std::all_of(spots.begin(), spots.end(), [&](const char* s) { return b.find(s).localScale().x == 0; });
}
}  // namespace

const ClassInfo& s2::info() {
  // The step names passed as strings to slideIn(), tapped(), leave() and the scale tweens match
  // these entries. A method renamed in only one of the two places breaks the chain at that step.
  static const ClassInfo ci = ClassBuilder<s2>("s2")
                                  .field("b1", &s2::b1)
                                  .field("b2", &s2::b2)
                                  .field("b3", &s2::b3)
                                  .field("b4", &s2::b4)
                                  .field("t1", &s2::t1)
                                  .field("t2", &s2::t2)
                                  .field("t3", &s2::t3)
                                  .field("t4", &s2::t4)
                                  .field("dust", &s2::dust)
                                  .field("dg", &s2::dg)
                                  .field("rg", &s2::rg)
                                  .field("pg", &s2::pg)
                                  .field("sg", &s2::sg)
                                  .method("step1", &s2::step1)
                                  .method("step01", &s2::step01)
                                  .method("b1p", &s2::b1p)
                                  .method("step2", &s2::step2)
                                  .method("step3", &s2::step3)
                                  .method("step02", &s2::step02)
                                  .method("b2p", &s2::b2p)
                                  .method("step4", &s2::step4)
                                  .method("step5", &s2::step5)
                                  .method("step03", &s2::step03)
                                  .method("b3p", &s2::b3p)
                                  .method("step6", &s2::step6)
                                  .method("step7", &s2::step7)
                                  .method("step04", &s2::step04)
                                  .method("b4p", &s2::b4p)
                                  .method("step8", &s2::step8)
                                  .method("step9", &s2::step9)
                                  .method("cl2", &s2::cl2)
                                  .method("dry2", &s2::dry2)
                                  .method("gonext", &s2::gonext)
                                  .build();
  return ci;
}

void s2::start() {
  // Buttons start disabled and only ready() enables one, so a tool cannot be fetched before its
  // turn.
  for (ObjectRef b : {b1, b2, b3, b4}) get(b).mustTapButton().setEnabled(false);
  dg = rg = pg = sg = true;
  rt().traceCall("s2", "step1", CallVia::Direct);
  step1();
}

// ---------------------------------------------------------------- the four chains

void s2::slideIn(ObjectRef button, const char* readyStep) {
  // The button stays disabled during the slide; readyStep, run at the end of the tween, makes it
  // tappable.
  rt().tweens().MoveTo(get(button), {.x = -3.58f,
                                     .y = kButtonY,
                                     .time = 1,
                                     .ease = Ease::easeOutBounce,
                                     .oncomplete = readyStep,
                                     .oncompletetarget = gameObject().id()});
}

void s2::ready(ObjectRef button) {
  get(button).mustTapButton().setEnabled(true);
  // Added along with enabling, so the effect begins when the button can be used.
  rt().AddComponent<ScaleBtnEffect>(get(button));
}

// Button and tool move at the same time, but only the tool's tween carries the chain on. The
// button's completion name is empty, so nothing waits for it to leave.
void s2::tapped(ObjectRef button, ObjectRef tool, const char* toolReady) {
  TweenEngine& tw = rt().tweens();
  tw.MoveTo(get(button), {.x = -13.58f,
                          .y = kButtonY,
                          .time = 1,
                          .ease = Ease::easeOutElastic,
                          .oncomplete = "",
                          .oncompletetarget = gameObject().id()});
  tw.MoveTo(get(tool), {.x = 3.78f,
                        .y = kToolY,
                        .time = 1,
                        .ease = Ease::easeOutBounce,
                        .oncomplete = toolReady,
                        .oncompletetarget = gameObject().id()});
}

// Counterpart of removeDrag(). It runs when a tool first arrives, and again for t2 and t3 after
// each spot, because cleaner() and dry() take the drag away while they work.
void s2::makeDraggable(ObjectRef tool) {
  rt().AddComponent<s2_drag>(get(tool));
  rt().AddComponent<ButtonEffect>(get(tool));
}

// Sends the tool far to the right, to x 23.78, and runs `then` once it is there, so the next
// button does not slide in before the old tool has gone.
void s2::leave(ObjectRef tool, const char* then) {
  rt().tweens().MoveTo(get(tool), {.x = 23.78f,
                                   .y = kToolY,
                                   .time = 1,
                                   .ease = Ease::easeInBounce,
                                   .oncomplete = then,
                                   .oncompletetarget = gameObject().id()});
}

// The drag must be present: component() throws when it is missing, unlike the getComponent() test
// used for the dust in update().
void s2::removeDrag(ObjectRef tool) { rt().RemoveComponent(get(tool).component<s2_drag>()); }

void s2::buttonsOff() {
  find("click").mustAudio().Play();
  // The button just tapped is included, so a second tap during its way out cannot start the same
  // task again.
  for (ObjectRef b : {b1, b2, b3, b4}) get(b).mustTapButton().setEnabled(false);
}

void s2::step1() { slideIn(b1, "step01"); }
void s2::step01() { ready(b1); }
void s2::b1p() {
  buttonsOff();
  dg = true;
  tapped(b1, t1, "step2");
}
void s2::step2() { makeDraggable(t1); }

// The duster has gone with the last of the dust: the cleared layer keeps no collider over the
// stains, and the stains, hidden under the dust until now, take their colliders (off in the scene).
void s2::step3() {
  find("dust").mustCollider().enabled = false;
  for (const char* spot : {"z1", "z2", "z3"}) find(spot).mustCollider().enabled = true;
  slideIn(b2, "step02");
}
void s2::step02() { ready(b2); }
void s2::b2p() {
  buttonsOff();
  tapped(b2, t2, "step4");
}
void s2::step4() { makeDraggable(t2); }

void s2::step5() { slideIn(b3, "step03"); }
void s2::step03() { ready(b3); }
void s2::b3p() {
  buttonsOff();
  tapped(b3, t3, "step6");
}
void s2::step6() {
  // Drying needs contacts with these spots, so their colliders go on before t3 can be dragged.
  for (const char* spot : {"d11", "d22", "d33"}) find(spot).mustCollider().enabled = true;
  makeDraggable(t3);
}

void s2::step7() { slideIn(b4, "step04"); }
void s2::step04() { ready(b4); }
void s2::b4p() {
  buttonsOff();
  tapped(b4, t4, "step8");
}
// The cloth's contact box over the laptop is off in the scene until the cloth is in use, so that
// no invisible box lies over the stains and wet spots of the tasks before.
void s2::step8() {
  find("lcollider").mustCollider().enabled = true;
  makeDraggable(t4);
}

// The cloth has gone: its contact box over the laptop goes off again.
void s2::step9() {
  find("lcollider").mustCollider().enabled = false;
  StageCompleteSequence(*this, 4.1f, -2.14f);
}

// ---------------------------------------------------------------- cleaning and drying

void s2::cleaner(GameObject& gg) {
  find("wat").mustParticles().Play();
  find("wp").mustAudio().Play();
  // With its collider off, the spot cannot report a second contact and be cleaned twice.
  gg.mustCollider().enabled = false;
  // The tool cannot be dragged on to another spot during the second the cleaning takes; cl2()
  // gives the drag back.
  removeDrag(t2);
  get(t2).mustAnimator().Play();
  GameObject& shine = gg.childAt(0);
  // As a child of the spot, the shine would shrink along with it. Moved under "s2" first, it can
  // grow to scale 1 while the spot goes to 0. The spot must therefore have at least one child.
  shine.setParent(&find("s2"));
  TweenEngine& tw = rt().tweens();
  tw.ScaleTo(shine, {.x = 1, .y = 1, .time = 1, .oncomplete = "", .oncompletetarget = gameObject().id()});
  // This tween does two jobs: its end calls cl2(), and the x scale of 0 it leaves behind is what
  // check C counts as done.
  tw.ScaleTo(gg, {.x = 0, .y = 0, .time = 1, .oncomplete = "cl2", .oncompletetarget = gameObject().id()});
}

void s2::cl2() {
  find("wat").mustParticles().Stop();
  find("wp").mustAudio().Stop();
  hideSpotMarkers(*this);
  get(t2).mustAnimator().Stop();
  get(t2).setLocalPosition(kToolHome);
  // step4() is reused here to make t2 draggable for the next spot. This happens after the third
  // spot too, and check C then removes that drag.
  rt().traceCall("s2", "step4", CallVia::Direct);
  step4();
}

// Same pattern as cleaner(), with t3 and without a shine or a tool clip: block the spot, hold the
// tool, shrink the spot for 1 s, then let dry2() release the tool.
void s2::dry(GameObject& gg) {
  find("aa").mustParticles().Play();
  find("dp").mustAudio().Play();
  gg.mustCollider().enabled = false;
  removeDrag(t3);
  rt().tweens().ScaleTo(gg, {.x = 0, .y = 0, .time = 1, .oncomplete = "dry2", .oncompletetarget = gameObject().id()});
}

void s2::dry2() {
  find("aa").mustParticles().Stop();
  find("dp").mustAudio().Stop();
  hideSpotMarkers(*this);
  get(t3).setLocalPosition(kToolHome);
  makeDraggable(t3);
}

// ---------------------------------------------------------------- completion checks

void s2::update() {
  // A: dusting.
  if (alpha(find("dust")) <= 0 && dg) {
    if (auto* d = get(dust).getComponent<s2_drag>()) rt().RemoveComponent(*d);
    // The dust stays at opacity 0 afterwards, so without this flag every later frame would send t1
    // away again and restart step3().
    dg = false;
    find("ddd").mustParticles().Stop();
    find("bp").mustAudio().Stop();
    setAlpha(find("i"), 0);
    leave(t1, "step3");
  }
  // B: rubbing.
  if (sg && alpha(find("j1")) >= 1 && alpha(find("j2")) >= 1 && alpha(find("j3")) >= 1) {
    // Cleared at once for the same reason: the three opacities keep meeting the condition in later
    // frames.
    sg = false;
    setAlpha(find("i4"), 0);
    removeDrag(t4);
    leave(t4, "step9");
  }
  // C: cleaning; while it is not complete, drying is not checked.
  if (rg) {
    if (allScaledAway(*this, {"z1", "z2", "z3"})) {
      hideSpotMarkers(*this);
      rg = false;
      // Relies on cl2() having put the drag back after the last spot; otherwise there is nothing
      // to remove and the lookup throws.
      removeDrag(t2);
      leave(t2, "step5");
    }
    // rg is already false in the frame that completes the cleaning, so the drying check runs in
    // that same frame.
    if (rg) return;
  }
  // D: drying.
  if (pg && allScaledAway(*this, {"d11", "d22", "d33"})) {
    find("dp").mustAudio().Stop();
    pg = false;
    // As with t2, the drag removed here is the one dry2() restored after the last wet spot.
    removeDrag(t3);
    leave(t3, "step7");
  }
}

void s2::gonext() { goToScene(*this, 3); }

}  // namespace lr::game
