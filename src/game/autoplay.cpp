#include "game/autoplay.h"

#include <cmath>
#include <cstdio>

namespace lr::game {

namespace {
const char* kSceneNames[] = {"main menu", "stage 1", "stage 2", "stage 3", "stage 4",
                             "stage 5",   "stage 6", "stage 7", "finish screen", "loading scene"};
}  // namespace

// ---------------------------------------------------------------- driver

void Autoplay::beforeFrame(Runtime& rt, InputState& input) {
  rt_ = &rt;
  in_ = &input;
  if (rt.sceneIndex() != scene_) {
    scene_ = rt.sceneIndex();
    sceneStart_ = rt.time();
    nextTapped_ = false;
    input.pointerDown = false;
    input.backDown = false;
    Plan::current = {};
    plan_ = std::make_unique<Plan>(planFor(scene_));
    Plan::current = plan_->h;
    if (scene_ == 0) ++menuVisits_;
  }
  Plan::Handle h = Plan::current;
  if (!h || h.done()) return;
  auto& ready = h.promise().ready;
  if (ready && !ready()) return;
  ready = nullptr;
  h.resume();
}

std::optional<int> Autoplay::afterFrame(Runtime& rt) {
  if (finished_) return 0;
  if (rt.sceneIndex() == 0 && menuVisits_ >= 2) {
    finished_ = true;  // home again; stop after this frame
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

Autoplay::Until Autoplay::seconds(double s) {
  const double due = rt_->time() + s;
  return {[this, due] { return rt_->time() + 1e-6 >= due; }};
}

Autoplay::Until Autoplay::sceneTime(double s) {
  return {[this, s] { return rt_->time() - sceneStart_ + 1e-6 >= s; }};
}

GameObject* Autoplay::obj(const std::string& name) const { return rt_->tryFind(name); }

GameObject* Autoplay::wired(const std::string& method) const {
  GameObject* found = nullptr;
  rt_->forEachObject([&](GameObject& o) {
    if (found || !o.activeInHierarchy() || o.destroyed()) return;
    if ((o.tapButton && o.tapButton->method == method) || (o.button && o.button->method == method)) found = &o;
  });
  return found;
}

bool Autoplay::near(const std::string& name, float x, float y, float eps) const {
  GameObject* o = obj(name);
  if (!o) return false;
  const Vec3 p = o->position();
  return std::fabs(p.x - x) < eps && std::fabs(p.y - y) < eps;
}

bool Autoplay::draggable(const std::string& name, const std::string& dragClass) const {
  GameObject* o = obj(name);
  if (!o) return false;
  Behaviour* d = o->getComponent(dragClass);
  return d && d->started();
}

float Autoplay::alphaOf(const std::string& name) const {
  GameObject* o = obj(name);
  return o && o->sprite ? o->sprite->color.a : 0.0f;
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

Autoplay::Plan Autoplay::tap(std::function<GameObject*()> which) {
  co_await until([which] { return which() != nullptr; });
  point(tapPoint(*which()));
  in_->pointerDown = true;
  co_await nextFrame();
  if (GameObject* o = which()) point(tapPoint(*o));
  in_->pointerDown = false;
  co_await nextFrame();
}

Autoplay::Plan Autoplay::tapName(std::string name) {
  co_await tap([this, name] { return obj(name); });
}

Autoplay::Plan Autoplay::tapWired(std::string method) {
  co_await tap([this, method] { return wired(method); });
}

Autoplay::Plan Autoplay::arriveAndTapNext(float x, float y) {
  // The button bounces in; once it has first touched its place, the move is over 1.4 s later.
  co_await until([this, x, y] { return near("next", x, y, 0.03f); });
  co_await seconds(1.4);
  nextTapped_ = true;
  co_await tapName("next");
}

Autoplay::Plan Autoplay::dragTo(std::string tool, std::string probe, std::function<Vec3()> target, int steps) {
  co_await until([this, tool] { return obj(tool) != nullptr; });
  GameObject* t = obj(tool);
  const Vec3 grip = tapPoint(*t);
  point(grip);
  in_->pointerDown = true;
  co_await nextFrame();
  // The object follows the pointer with a fixed offset; aim the pointer so `probe` lands on target.
  GameObject* p = probe == tool ? t : obj(probe);
  if (!p) co_return;
  const Vec3 probeFromTool = p->position() - t->position();
  const Vec3 toolFromPointer = t->position() - grip;
  const Vec3 start = pointerWorld_;
  for (int i = 1; i <= steps; ++i) {
    const Vec3 goal = target() - probeFromTool - toolFromPointer;
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    point({start.x + (goal.x - start.x) * f, start.y + (goal.y - start.y) * f, 0});
    co_await nextFrame();
  }
}

Autoplay::Plan Autoplay::rubUntil(std::function<bool()> done, float radius) {
  const Vec3 centre = pointerWorld_;
  for (int i = 0; !done(); ++i) {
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
    default: return [](Autoplay&) -> Plan { co_return; }(*this);  // the loading scene plays itself
  }
}

Autoplay::Plan Autoplay::menu() {
  if (menuVisits_ >= 1) co_return;  // home again: the walkthrough is over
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
  const char* taps[] = {"b1p", "b2p", "b3p", "b4p"};
  for (int k = 0; k < 4; ++k) {
    const std::string tool = "t" + std::to_string(k + 1);
    co_await until([this, k, &taps] {
      GameObject* b = wired(taps[k]);
      return b && b->tapButton->enabled();
    });
    co_await tapWired(taps[k]);
    co_await until([this, tool] { return draggable(tool, "s2_drag"); });
    if (k == 0) {
      co_await dragTo(tool, "bcollider", [this] { return obj("dust")->position(); });
      co_await rubUntil([this] { return alphaOf("dust") <= 0; });
      co_await release();
    } else if (k == 1 || k == 2) {
      const char* spots[3][3] = {{}, {"z1", "z2", "z3"}, {"d11", "d22", "d33"}};
      const std::string sensor = k == 1 ? "scollider" : "dcollider";
      for (int s = 0; s < 3; ++s) {
        const std::string spot = spots[k][s];
        co_await until([this, tool] { return draggable(tool, "s2_drag"); });
        if (GameObject* o = obj(spot); !o || o->localScale().x == 0) continue;
        co_await dragTo(tool, sensor, [this, spot] { return obj(spot)->position(); });
        co_await until([this, tool] { return !draggable(tool, "s2_drag"); });
        co_await release();
      }
    } else {
      co_await dragTo(tool, tool, [this] { return obj("lcollider")->position(); });
      co_await rubUntil([this] { return alphaOf("j1") >= 1; }, 0.15f);
      co_await release();
    }
  }
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage3() {
  const struct {
    const char* tool;
    const char* drag;
    float x, y;
  } tools[] = {{"t1", "s3_drag", 3.005f, 0.815f}, {"t2", "s3_drag2", -0.255f, 0.84f}};
  for (const auto& t : tools) {
    const std::string name = t.tool, drag = t.drag;
    const float x = t.x, y = t.y;
    co_await until([this, name, drag] { return draggable(name, drag); });
    co_await dragTo(name, name, [x, y] { return Vec3{x, y, 0}; });
    co_await release();
  }
  co_await until([this] { return draggable("t3", "s3_drag3"); });
  co_await dragTo("t3", "t3", [this] { return obj("t3a")->position(); });
  co_await release();
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage4() {
  for (int k = 1; k <= 3; ++k) {
    const std::string part = "t" + std::to_string(k);
    co_await until([this, part] { return draggable(part, "s4_drag"); });
    co_await dragTo(part, part, [this, part] { return obj(part + "a")->position(); });
    co_await release();
  }
  co_await until([this] { return draggable("t4", "s4_drag2"); });
  co_await dragTo("t4", "t4", [] { return Vec3{1.125f, -1.36f, 0}; });
  co_await release();
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage5() {
  for (int k = 1; k <= 2; ++k) {
    const std::string part = "t" + std::to_string(k);
    co_await until([this, part] { return draggable(part, "s5_drag"); });
    co_await dragTo(part, part, [this, part] { return obj(part + "a")->position(); });
    co_await release();
  }
  co_await until([this] {
    GameObject* b = wired("b1p");
    return b && b->tapButton->enabled() && near(b->name(), -3.42f, -2.54f, 0.05f);
  });
  co_await seconds(0.5);
  co_await tapWired("b1p");
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage6() {
  co_await until([this] {
    GameObject* b = wired("bxp");
    return b && near(b->name(), -3.6f, -2.44f, 0.03f);
  });
  co_await seconds(1.0);
  co_await tapWired("bxp");
  co_await seconds(1.6);  // the colour buttons come in
  co_await tapWired("b3p");  // pink
  co_await until([this] {
    GameObject* lp = obj("lp");
    GameObject* brush = obj("bcollider") ? obj("bcollider")->parent() : nullptr;
    return lp && brush && brush->getComponent("s6_drag") && brush->getComponent("s6_drag")->started();
  });
  {
    GameObject* brush = obj("bcollider")->parent();
    const std::string name = brush->name();
    co_await dragTo(name, "bcollider", [this] { return obj("laptop")->position(); });
    co_await rubUntil([this] { return alphaOf("lp") >= 1; });
    co_await nextFrame();
    co_await release();
  }
  // The wallpaper button comes in; two taps: the first ends the stage, the second picks "d2".
  co_await until([this] {
    GameObject* b = wired("wp");
    return b && near(b->name(), 3.85f, 0.58f, 0.03f);
  });
  co_await seconds(1.5);
  co_await tapWired("wp");
  co_await seconds(0.5);
  co_await tapWired("wp");
  co_await arriveAndTapNext(4.1f, -2.14f);
}

Autoplay::Plan Autoplay::stage7() {
  for (int k = 0; k < 3; ++k) {
    co_await until([this] {
      GameObject* b = wired("b1p");
      return b && b->tapButton->enabled();
    });
    co_await seconds(0.2);
    co_await tapWired("b1p");
  }
  co_await arriveAndTapNext(3.8f, 0.44f);
}

Autoplay::Plan Autoplay::finish() {
  co_await sceneTime(3.3);  // rate, home and replay have landed
  co_await tapWired("goh");
}

}  // namespace lr::game
