/*
 * Drives a loop of box, colour buttons, brush and wallpaper in which a finished move can name the
 * next step. bxp opens the box and brings the buttons; a colour pick dresses the brush and the
 * paint layer, arms pd and brings the brush in. update then waits for the layer to turn opaque,
 * gives the laptop its painted sprite, and either shows the wallpaper button (first job) or sends
 * the box back. The chosen colour and the two first-time flags are kept in GameManager.
 */
#include "stages/s6/s6.h"

#include <string>

#include "effects/attention.h"
#include "flow/game_manager.h"
#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "stages/drag/s6_drag.h"
#include "stages/framework/stage.h"

namespace lr::game {

namespace {

struct Colour {
  int cs;
  const char* brushSprite;   // in the wallpaper's collection
  const char* layerSprite;   // in the paint layer's collection, and the laptop's once painted
  bool brushFirst;           // b1p sets the brush before the paint layer, b2p and b3p after
};

// Looked up by cs: 2, for example, puts "br" on the brush and "wr" on the layer, and "wr" again on
// the laptop when the job is done.
constexpr Colour kColours[] = {
    {1, "by", "wg", true},
    {2, "br", "wr", false},
    {3, "bp", "wp", false},
};

// Returns null for a number outside the table. update then leaves the laptop's sprite as it is,
// while pickColour dereferences the result and so must be given 1, 2 or 3.
const Colour* colourOf(int cs) {
  for (const Colour& c : kColours)
    if (c.cs == cs) return &c;
  return nullptr;
}

}  // namespace

const ClassInfo& s6::info() {
  static const ClassInfo ci = ClassBuilder<s6>("s6")
                                  .field("buttons", &s6::buttons)
                                  .field("wallpaper", &s6::wallpaper)
                                  .field("wb", &s6::wb)
                                  .field("brush", &s6::brush)
                                  .field("lp", &s6::lp)
                                  .field("box", &s6::box)
                                  .field("lo", &s6::lo)
                                  .field("lc", &s6::lc)
                                  .field("i", &s6::i)
                                  .field("pd", &s6::pd)
                                  .method("bxm", &s6::bxm)
                                  .method("bxp", &s6::bxp)
                                  .method("bm", &s6::bm)
                                  .method("bxc", &s6::bxc)
                                  .method("b1p", &s6::b1p)
                                  .method("b2p", &s6::b2p)
                                  .method("b3p", &s6::b3p)
                                  .method("add", &s6::add)
                                  .method("wm", &s6::wm)
                                  .method("wmm", &s6::wmm)
                                  .method("wp", &s6::wp)
                                  .method("step4", &s6::step4)
                                  .method("gonext", &s6::gonext)
                                  .build();
  return ci;
}

// The caller must pass the name that belongs to fn, since nothing checks the pair. The trace entry
// is written first, so it precedes entries from calls made inside the step.
void s6::step(void (s6::*fn)(), std::string_view name) {
  rt().traceCall(info().name, name, CallVia::Direct);
  (this->*fn)();
}

void s6::moveTo(ObjectRef target, float x, float y, const char* then, float delay) {
  rt().tweens().MoveTo(get(target), {.x = x,
                                     .y = y,
                                     .time = 1,
                                     .delay = delay,
                                     .ease = Ease::easeOutBounce,
                                     .oncomplete = then,
                                     .oncompletetarget = gameObject().id()});
}

void s6::start() {
  GameManager& gm = GameManager::Instance();
  // Both flags live outside this object and are cleared for each run of the stage. Left at 1, s6p
  // would make the first paint job skip wm, and oy would make the first wallpaper tap skip step4.
  gm.s6p = 0;
  gm.oy = 0;
  pd = true;
  i = 0;
  step(&s6::bxm, "bxm");
}

void s6::update() {
  if (!pd) return;
  if (alpha(find("lp")) < 1) return;
  find("wp").mustAudio().Stop();
  // Disarmed until the next colour pick, so each paint job is completed once.
  pd = false;
  // If the layer stayed at 1, the next pick would arm the check and the following update would
  // finish that job unpainted.
  setAlpha(get(lp), 0);
  GameManager& gm = GameManager::Instance();
  if (const Colour* c = colourOf(gm.cs)) find("laptop").mustSprite().setSprite(c->layerSprite);
  // s6p is 0 just for the first job after start. That job brings in the wallpaper button through
  // wm; later ones bring the box straight back.
  if (gm.s6p != 0) {
    step(&s6::bxm, "bxm");
  } else {
    step(&s6::wm, "wm");
    gm.s6p = 1;
  }
  setAlpha(find("i2"), 0);
  // In the first job this replaces the move that wm has just requested.
  moveTo(brush, 23.74f, -1.83f, "");
}

void s6::bxm() {
  setAlpha(find("i"), 1);
  moveTo(box, -3.6f, -2.44f, "");
}

void s6::bxp() {
  find("click").mustAudio().Play();
  setAlpha(find("i"), 0);
  setAlpha(get(lo), 1);
  setAlpha(get(lc), 0);
  step(&s6::bm, "bm");
}

void s6::bm() { moveTo(buttons, -3.83f, 0.21f, "bxc"); }

void s6::bxc() {
  setAlpha(get(lo), 0);
  setAlpha(get(lc), 1);
  // The closed box waits 0.5 s, then moves 10 units down, from y -2.44 to -12.44.
  moveTo(box, -3.6f, -12.44f, "", 0.5f);
}

void s6::b1p() { pickColour(1); }
void s6::b2p() { pickColour(2); }
void s6::b3p() { pickColour(3); }

void s6::pickColour(int cs) {
  const Colour& c = *colourOf(cs);
  find("click").mustAudio().Play();
  // Kept for update, which looks up the same row when the paint is finished.
  GameManager::Instance().cs = c.cs;
  pd = true;
  // The brush shares the wallpaper's collection: its sprite id comes from there.
  auto setBrush = [&] { get(brush).mustSprite().setSprite(get(wallpaper).mustSprite().getSpriteIdByName(c.brushSprite)); };
  auto setLayer = [&] { get(lp).mustSprite().setSprite(c.layerSprite); };
  if (c.brushFirst) {
    setBrush();
    setLayer();
  } else {
    setLayer();
    setBrush();
  }
  moveTo(buttons, -3.83f, -8, "");
  // The drag component comes with add, on arrival, so at the first pick the brush cannot be
  // dragged while it slides in.
  moveTo(brush, 3.74f, -1.05f, "add");
}

// Called after every colour pick, so the brush collects one more of each per pick.
void s6::add() {
  GameObject& b = get(brush);
  rt().AddComponent<s6_drag>(b);
  rt().AddComponent<ButtonEffect>(b);
}

void s6::wm() {
  moveTo(brush, 3.74f, -1.83f, "");
  moveTo(wb, 3.85f, 0.58f, "wmm");
}

void s6::wmm() { rt().AddComponent<ButtonEffect>(get(wb)); }

void s6::wp() {
  GameManager& gm = GameManager::Instance();
  // The first tap after start runs the stage-complete sequence; later taps just change the
  // wallpaper.
  if (gm.oy == 0) {
    step(&s6::step4, "step4");
    gm.oy = 1;
  }
  find("click").mustAudio().Play();
  GameObject& w = get(wallpaper);
  setAlpha(w, 1);
  // Cycles 1, 2, 3, 1: from 3 the increment gives 4, which wraps to 1. The initial 0 becomes 1, so
  // "d1" is shown first.
  if (++i > 3) i = 1;
  w.mustSprite().setSprite("d" + std::to_string(i));
  gm.wn = i;
  step(&s6::bxm, "bxm");
}

void s6::step4() { StageCompleteSequence(*this, 4.1f, -2.14f); }

void s6::gonext() { goToScene(*this, SceneIndex::Stage7); }

}  // namespace lr::game
