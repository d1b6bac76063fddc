#include "game/autoplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "flow/game_manager.h"
#include "platform/ads/house_ads.h"
#include "platform/ui/parental_gate.h"

namespace lr::game {

namespace {
const char* kSceneNames[] = {"main menu", "stage 1", "stage 2", "stage 3", "stage 4",
                             "stage 5",   "stage 6", "stage 7", "finish screen", "loading scene"};
}  // namespace

Autoplay::Name::Name(const char* text) { std::snprintf(s, sizeof s, "%s", text); }

Autoplay::Name Autoplay::Name::of(const char* prefix, int n, const char* suffix) {
  Name out;
  std::snprintf(out.s, sizeof out.s, "%s%d%s", prefix, n, suffix);
  return out;
}

// ---------------------------------------------------------------- driver

void Autoplay::abandonPlans() {
  for (Plan::Handle h = Plan::current; h;) {
    const Plan::Handle parent = h.promise().parent;
    h.destroy();
    h = parent;
  }
  Plan::current = {};
}

// A full-screen ad holds the game: the player taps its close button as soon as it works
// (press, then release on the next frame) and the plan goes on afterwards.
bool Autoplay::closeAd(Runtime& rt, InputState& input) {
  const ads::HouseAdServer* ads = ads::HouseAdServer::current();
  if (!rt.modal() || !ads || !ads->fullScreenShowing()) return false;
  if (input.pointerDown) {
    input.pointerDown = false;
  } else if (ads->closeWorks()) {
    const ads::HouseAdServer::Rect r = ads::HouseAdServer::closeButton();
    input.pointer = {r.x + r.w / 2, r.y + r.h / 2};
    input.pointerDown = true;
  }
  return true;
}

// The parental gate is for grown-ups: one left open (a storm's tap on rate) is closed with its
// close key, never answered, and the plan goes on afterwards.
bool Autoplay::closeGate(Runtime& rt, InputState& input) {
  if (!rt.gate().isOpen()) return false;
  if (input.pointerDown) {
    input.pointerDown = false;
  } else {
    input.pointer = ParentalGate::keyRect(ParentalGate::kClose).centre();
    input.pointerDown = true;
  }
  return true;
}

void Autoplay::beforeFrame(Runtime& rt, InputState& input) {
  rt_ = &rt;
  in_ = &input;
  if (closeGate(rt, input) || closeAd(rt, input)) return;
  if (rt.sceneIndex() != scene_) {
    scene_ = rt.sceneIndex();
    sceneStart_ = rt.time();
    input.pointerDown = false;
    input.backDown = false;
    if (scene_ == 0) ++menuVisits_;
    abandonPlans();
    Plan::current = planFor(scene_).h;
  }
  Plan::Handle h = Plan::current;
  if (!h) return;
  auto& ready = h.promise().ready;
  if (ready && !ready()) return;
  ready = nullptr;
  h.resume();
}

std::optional<int> Autoplay::afterFrame(Runtime& rt) {
  if (finished_) return 0;
  if (rt.sceneIndex() == 0 && menuVisits_ >= 2) {
    finished_ = true;  // home again
    return 0;
  }
  if (scene_ >= 0 && rt.time() - sceneStart_ > kSceneLimit) {
    const bool stage = scene_ >= 1 && scene_ <= 7;
    std::fprintf(stderr, "autoplay: %s %s within %.0f s of game time\n", kSceneNames[scene_],
                 stage ? "did not reach its \"next\" button" : "did not move on", kSceneLimit);
    return 1;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- seeing

Autoplay::Wait Autoplay::seconds(double s) {
  const double due = rt_->time() + s;
  return until([this, due] { return rt_->time() + 1e-6 >= due; });
}

Autoplay::Wait Autoplay::sceneTime(double s) {
  return until([this, s] { return rt_->time() - sceneStart_ + 1e-6 >= s; });
}

GameObject* Autoplay::obj(Name name) const { return rt_->tryFind(name.s); }

GameObject* Autoplay::wired(Name method) const {
  GameObject* found = nullptr;
  const std::string_view m = method.s;
  rt_->forEachObject([&](GameObject& o) {
    if (found || !o.activeInHierarchy() || o.destroyed()) return;
    if ((o.tapButton && o.tapButton->method == m) || (o.button && o.button->method == m)) found = &o;
  });
  return found;
}

bool Autoplay::near(Name name, float x, float y, float eps) const {
  GameObject* o = obj(name);
  if (!o) return false;
  const Vec3 p = o->position();
  return std::fabs(p.x - x) < eps && std::fabs(p.y - y) < eps;
}

bool Autoplay::draggable(Name name, Name dragClass) const {
  GameObject* o = obj(name);
  if (!o) return false;
  Behaviour* d = o->getComponent(std::string_view(dragClass.s));
  return d && d->started();
}

float Autoplay::alphaOf(Name name) const {
  GameObject* o = obj(name);
  return o && o->sprite ? o->sprite->color.a : 0.0f;
}

bool Autoplay::stage2Done(int chain) const {
  auto scaledAway = [this](const char* a, const char* b, const char* c) {
    for (const char* spot : {a, b, c})
      if (GameObject* o = obj(spot); !o || o->localScale().x != 0) return false;
    return true;
  };
  switch (chain) {
    case 1: return alphaOf("dust") <= 0;
    case 2: return scaledAway("z1", "z2", "z3");
    case 3: return scaledAway("d11", "d22", "d33");
    default: return alphaOf("j1") >= 1;
  }
}

Vec3 Autoplay::tapPoint(GameObject& o) const {
  return o.collider ? o.transformPoint({o.collider->offset.x, o.collider->offset.y, 0}) : o.position();
}

void Autoplay::point(Vec3 world) {
  pointerWorld_ = world;
  const Vec3 s = rt_->camera().WorldToScreenPoint(world);
  in_->pointer = {s.x, s.y};
}

// ---------------------------------------------------------------- doing

Autoplay::Plan Autoplay::tap(Name which, bool byMethod) {
  auto find = [this, which, byMethod] { return byMethod ? wired(which) : obj(which); };
  co_await until([find] { return find() != nullptr; });
  point(tapPoint(*find()));
  in_->pointerDown = true;
  co_await nextFrame();
  if (GameObject* o = find()) point(tapPoint(*o));
  in_->pointerDown = false;
  co_await nextFrame();
}

Autoplay::Plan Autoplay::arriveAndTapNext(float x, float y) {
  co_await until([this, x, y] { return near("next", x, y, 0.03f); });
  co_await tapArrivedNext();
}

// The button bounces in; once it has first touched its place, the move is over 1.4 s later.
Autoplay::Plan Autoplay::tapArrivedNext() {
  co_await seconds(1.4);
  co_await tapName("next");
}

int Autoplay::firstDraggable(const Part* parts, int n) const {
  for (int k = 0; k < n; ++k)
    if (draggable(parts[k].part, parts[k].dragClass)) return k;
  return -1;
}

// Each part to its slot (or point) in whatever order they become draggable, until the
// "next" button has arrived: a stage taken over half done goes on from where it is.
Autoplay::Plan Autoplay::placeParts(const Part* parts, int n, Readiness extra) {
  for (;;) {
    co_await until([this, parts, n, extra] {
      return firstDraggable(parts, n) >= 0 || (extra && extra(*this)) || near("next", 4.1f, -2.14f, 0.03f);
    });
    const int k = firstDraggable(parts, n);
    if (k >= 0) {
      co_await dragTo(parts[k].part, parts[k].part, parts[k].slot, parts[k].at);
      co_await release();
    } else if (extra && extra(*this)) {
      co_return;
    } else {
      break;
    }
  }
  co_await tapArrivedNext();
}

Autoplay::Plan Autoplay::dragTo(Name tool, Name probe, Name target, Vec3 at, int steps) {
  co_await until([this, tool] { return obj(tool) != nullptr; });
  GameObject* t = obj(tool);
  const Vec3 grip = tapPoint(*t);
  point(grip);
  in_->pointerDown = true;
  co_await nextFrame();
  // The object follows the pointer at a fixed offset: aim the pointer so `probe` lands on target.
  t = obj(tool);
  GameObject* p = std::strcmp(probe.s, tool.s) == 0 ? t : obj(probe);
  if (!t || !p) co_return;
  const Vec3 probeFromTool = p->position() - t->position();
  const Vec3 toolFromPointer = t->position() - grip;
  const Vec3 start = pointerWorld_;
  for (int i = 1; i <= steps; ++i) {
    Vec3 goal = at;
    if (target.s[0]) {
      GameObject* g = obj(target);
      if (!g) co_return;
      goal = g->position();
    }
    goal = goal - probeFromTool - toolFromPointer;
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    point({start.x + (goal.x - start.x) * f, start.y + (goal.y - start.y) * f, 0});
    co_await nextFrame();
  }
}

Autoplay::Plan Autoplay::rubUntil(bool (*done)(Autoplay&), float radius) {
  const Vec3 centre = pointerWorld_;
  for (int i = 0; !done(*this); ++i) {
    const float a = static_cast<float>(i) * 0.35f;
    point({centre.x + radius * std::cos(a), centre.y + radius * 0.6f * std::sin(a), 0});
    co_await nextFrame();
  }
  point(centre);
}

Autoplay::Plan Autoplay::release() {
  in_->pointerDown = false;
  co_await nextFrame();
}

Autoplay::Plan Autoplay::keyBack() {
  in_->backDown = true;
  co_await nextFrame();
  in_->backDown = false;
  co_await nextFrame();
}

// ---------------------------------------------------------------- the scenes

namespace {
Autoplay::Plan idle() { co_return; }  // the loading scene plays itself
}  // namespace

Autoplay::Plan Autoplay::planFor(int scene) {
  switch (scene) {
    case 0: return menu();
    case 1: return stage1();
    case 2: return stage2();
    case 3: return stage3();
    case 4: return stage4();
    case 5: return stage5();
    case 6: return stage6();
    case 7: return stage7();
    case 8: return finish();
    default: return idle();
  }
}

Autoplay::Plan Autoplay::menu() {
  if (menuVisits_ >= 2) co_return;  // home again: the walkthrough is over
  if (wired("CloseBtn")) co_await tapWired("CloseBtn");  // the privacy panel was left open
  co_await sceneTime(1.0);
  co_await keyBack();  // a look at the exit dialog, then back to the menu
  co_await seconds(1.7);
  co_await tapWired("no");
  co_await seconds(1.7);
  co_await sceneTime(3.8);  // the buttons have landed
  co_await tapWired("gonext");
}

Autoplay::Plan Autoplay::stage1() {
  co_await sceneTime(0.5);
  co_await tapName("laptop");
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage2() {
  // A chain already done, or whose button was tapped before this player came, is skipped or
  // picked up where it is.
  for (int k = 1; k <= 4; ++k) {
    const Name tool = Name::of("t", k), method = Name::of("b", k, "p");
    co_await until([this, method, tool, k] {
      GameObject* b = wired(method);
      return (b && b->tapButton && b->tapButton->enabled()) || draggable(tool, "s2_drag") || stage2Done(k);
    });
    if (stage2Done(k)) continue;
    if (!draggable(tool, "s2_drag")) co_await tapWired(method);
    co_await until([this, tool, k] { return draggable(tool, "s2_drag") || stage2Done(k); });
    if (stage2Done(k)) continue;
    if (k == 1) {
      co_await dragTo(tool, "bcollider", "dust");
      co_await rubUntil([](Autoplay& a) { return a.alphaOf("dust") <= 0; });
      co_await release();
    } else if (k == 4) {
      co_await dragTo(tool, tool, "lcollider");
      co_await rubUntil([](Autoplay& a) { return a.alphaOf("j1") >= 1; }, 0.15f);
      co_await release();
    } else {
      const Name sensor = k == 2 ? "scollider" : "dcollider";
      // Spots left to do; the way to one may pass over another, so look again after each.
      for (;;) {
        Name spot;
        for (int s = 1; s <= 3 && !spot.s[0]; ++s) {
          const Name candidate = k == 2 ? Name::of("z", s) : Name::of("d", s * 11);
          if (GameObject* o = obj(candidate); o && o->localScale().x != 0 && o->collider && o->collider->enabled)
            spot = candidate;
        }
        if (!spot.s[0]) break;
        co_await until([this, tool] { return draggable(tool, "s2_drag"); });
        co_await dragTo(tool, sensor, spot);
        co_await until([this, tool] { return !draggable(tool, "s2_drag"); });
        co_await release();
      }
    }
  }
  co_await arriveAndTapNext(4.1f, -2.14f);
}

namespace {
constexpr Autoplay::Part kStage3[] = {
    {"t1", "s3_drag", "", {3.005f, 0.815f, 0}}, {"t2", "s3_drag2", "", {-0.255f, 0.84f, 0}}, {"t3", "s3_drag3", "t3a"}};
constexpr Autoplay::Part kStage4[] = {
    {"t1", "s4_drag", "t1a"}, {"t2", "s4_drag", "t2a"}, {"t3", "s4_drag", "t3a"}, {"t4", "s4_drag2", "", {1.125f, -1.36f, 0}}};
constexpr Autoplay::Part kStage5[] = {{"t1", "s5_drag", "t1a"}, {"t2", "s5_drag", "t2a"}};

// Stage 5's counter button, landed and working.
bool counterReady(Autoplay& a) {
  GameObject* b = a.wired("b1p");
  return b && b->tapButton && b->tapButton->enabled() && std::fabs(b->position().x + 3.42f) < 0.05f &&
         std::fabs(b->position().y + 2.54f) < 0.05f;
}
}  // namespace

Autoplay::Plan Autoplay::stage3() { co_await placeParts(kStage3, 3); }

Autoplay::Plan Autoplay::stage4() { co_await placeParts(kStage4, 4); }

// The parts, then the counter button (while it has not been tapped), then "next".
Autoplay::Plan Autoplay::stage5() {
  for (;;) {
    co_await placeParts(kStage5, 2, counterReady);
    if (!counterReady(*this)) co_return;  // "next" was tapped
    co_await seconds(0.5);
    co_await tapWired("b1p");
  }
}

namespace {
bool wiredAt(const Autoplay& a, const char* method, float x, float y) {
  GameObject* b = a.wired(method);
  return b && std::fabs(b->position().x - x) < 0.03f && std::fabs(b->position().y - y) < 0.03f;
}

// The colour buttons, in their row where their move brings them.
bool coloursLanded(const Autoplay& a) {
  GameObject* b = a.wired("b3p");
  GameObject* row = b ? b->parent() : nullptr;
  return row && std::fabs(row->position().x + 3.83f) < 0.03f && std::fabs(row->position().y - 0.21f) < 0.03f;
}

// The brush, on screen, with its drag component working.
GameObject* readyBrush(const Autoplay& a) {
  GameObject* sensor = a.obj("bcollider");
  GameObject* brush = sensor ? sensor->parent() : nullptr;
  Behaviour* drag = brush ? brush->getComponent(std::string_view("s6_drag")) : nullptr;
  if (!drag || !drag->started() || std::fabs(brush->position().x) > 5.0f) return nullptr;
  return brush;
}
}  // namespace

// A round: the box, a colour (pink), the brush over the laptop, the wallpaper button twice
// (the first tap ends the stage, the second picks "d2"). Each step is taken when it shows,
// so a stage taken over in the middle of a round goes on from there.
Autoplay::Plan Autoplay::stage6() {
  const GameManager& gm = GameManager::Instance();
  for (;;) {
    co_await until([this, &gm] {
      return gm.oy != 0 || wiredAt(*this, "bxp", -3.6f, -2.44f) || coloursLanded(*this) || readyBrush(*this) ||
             wiredAt(*this, "wp", 3.85f, 0.58f);
    });
    if (gm.oy != 0) break;
    if (wiredAt(*this, "wp", 3.85f, 0.58f)) {
      co_await seconds(1.5);
      co_await tapWired("wp");
      co_await seconds(0.5);
      co_await tapWired("wp");
    } else if (GameObject* b = readyBrush(*this)) {
      const Name brush = b->name().c_str();
      co_await dragTo(brush, "bcollider", "laptop");
      co_await rubUntil([](Autoplay& a) { return a.alphaOf("lp") >= 1; });
      co_await nextFrame();
      co_await release();
    } else if (coloursLanded(*this)) {
      co_await tapWired("b3p");
    } else {
      co_await seconds(1.0);
      co_await tapWired("bxp");
      co_await seconds(1.6);  // the colour buttons come in
    }
  }
  co_await arriveAndTapNext(4.1f, -2.14f);
}

// The button until the stage ends (three cycles), however many were run before.
Autoplay::Plan Autoplay::stage7() {
  for (;;) {
    co_await until([this] {
      GameObject* b = wired("b1p");
      return (b && b->tapButton && b->tapButton->enabled()) || near("next", 3.8f, 0.44f, 0.03f);
    });
    if (near("next", 3.8f, 0.44f, 0.03f)) break;
    co_await seconds(0.2);
    co_await tapWired("b1p");
  }
  co_await tapArrivedNext();
}

Autoplay::Plan Autoplay::finish() {
  co_await sceneTime(3.3);  // rate, home and replay have landed
  co_await tapWired("goh");
}

}  // namespace lr::game
