#include "platform/scene/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/net/web_address.h"
#include "platform/render/texture_store.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/parental_gate.h"

namespace lr {

const char* callViaName(CallVia via) {
  switch (via) {
    case CallVia::Tween: return "tween";
    case CallVia::Invoke: return "invoke";
    case CallVia::Routine: return "routine";
    case CallVia::Tap: return "tap";
    case CallVia::Direct: return "direct";
    case CallVia::Loader: return "loader";
  }
  return "direct";
}

// ---------------------------------------------------------------- camera

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  const float hw = halfWidth();
  return {center.x - hw + s.x / kDesignWidth * 2 * hw, center.y - halfHeight + s.y / kDesignHeight * 2 * halfHeight,
          s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  const float hw = halfWidth();
  return {(w.x - center.x + hw) / (2 * hw) * kDesignWidth, (w.y - center.y + halfHeight) / (2 * halfHeight) * kDesignHeight,
          w.z};
}

void Camera::placeOnScreen(DrawItem& item, Vec2 corner, Vec2 size) const {
  const float unit = 2 * halfHeight / kDesignHeight;  // world units per pixel
  const Vec3 o = ScreenToWorldPoint({corner.x, corner.y, 0});
  item.origin = {o.x, o.y};
  item.axisX = {size.x * unit, 0};
  item.axisY = {0, size.y * unit};
}

// A collider's corners in world units (Runtime::quads_); complete before the constructor,
// which destroys the member vector should it throw.
struct Quad {
  Vec2 p[4];
};

// ---------------------------------------------------------------- set-up

Runtime::Runtime(Host& host, const ClassRegistry& classes, RuntimeConfig config)
    : host_(host),
      classes_(classes),
      config_(std::move(config)),
      random_(config_.seed),
      effectsRandom_(config_.seed ^ 0x5eed5eedULL),
      tweens_(std::make_unique<TweenEngine>(objects_)),
      http_(std::make_unique<Http>(host)) {
  prefs_ = std::make_unique<Prefs>(host_, [this](std::string_view line) { error(line); });
  tweens_->setTrace(&trace_);
  tweens_->setCompletion([this](ObjectId target, std::string_view method) {
    if (method.empty()) return;
    if (GameObject* obj = get(target)) callMethod(*obj, method, CallVia::Tween);
  });
  gate_ = std::make_unique<ParentalGate>(
      trace_, config_.seed ^ 0x9a7e5eedULL, [this](std::string_view url) { openAddress(url); },
      [this](bool shown) {
        coverScreen(shown);
        holdSounds();
      });
  current_ = this;
  for (const auto& hook : classes_.startupHooks()) startupHooks_.push_back([this, hook] { hook(*this); });
  slots_.push_back({});  // index 0 is never used, so a zero id means "none"
  drawList_.items.reserve(256);
  drawScratch_.reserve(256);
  drawKeys_.reserve(256);
  contacts_.reserve(64);
}

Runtime::~Runtime() {
  // Every object goes as at a scene load, so components hear onDestroy and static singletons
  // they registered are released before the next runtime of the process. The trace's sink
  // may already be gone by now, so the teardown is not traced.
  trace_.setSink(nullptr);
  textures_ = nullptr;  // the store may be gone already, and goes anyway: nothing to drop from it
  while (!roots_.empty()) destroyAll({roots_.rbegin(), roots_.rend()});  // the last first
  if (current_ == this) current_ = nullptr;
  // Routines are coroutine frames owned here; objects own their components.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  for (auto& r : routinesAdded_)
    if (r.handle) r.handle.destroy();
  tweens_->clear();
}

void Runtime::setBuildScenes(std::vector<SceneEntry> scenes) { scenes_ = std::move(scenes); }

void Runtime::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
    error("scene not in the build: " + std::to_string(buildIndex));
    return;
  }
  pendingScene_ = buildIndex;
  if (frame_ == 0 && sceneIndex_ < 0) doLoadScene();
}

void Runtime::prepareScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) return;
  try {
    host_.preparePictures(SceneLoader::pictures(scenes_[buildIndex].file, classes()));
  } catch (const SceneError&) {
    // Nothing to get ready: the load itself reports the file.
  }
}

void Runtime::LoadScene(std::string_view name) {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return LoadScene(static_cast<int>(i));
  error("scene not in the build: " + std::string(name));
}

void Runtime::doLoadScene() {
  const int index = pendingScene_;
  pendingScene_ = -1;
  if (index < 0) return;

  // Everything of the old scene goes, except the objects marked to survive loads.
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->persistent_) doomed.push_back(r);
  destroyAll(doomed);
  tweens_->clearPaths();
  loadedScenes_.erase(std::remove_if(loadedScenes_.begin(), loadedScenes_.end(),
                                     [this](const std::unique_ptr<LoadedScene>& s) {
                                       for (const Slot& sl : slots_)
                                         if (sl.obj && sl.obj->origin_ == s.get()) return false;
                                       return true;
                                     }),
                      loadedScenes_.end());
  pressed_ = {};
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [this](const Contact& c) { return !get(c.a) || !get(c.b); }),
                  contacts_.end());

  sceneIndex_ = index;
  sceneName_ = scenes_[index].name;
  auto scene = std::make_unique<LoadedScene>();
  const uint64_t firstOrder = nextOrder_;
  loadFirstOrder_ = firstOrder;
  trace_.event("scene").integer("index", index).str("name", sceneName_);
  try {
    SceneLoader::load(*this, scenes_[index].file, *scene);
  } catch (const SceneError& e) {
    fatal_ = e.message;
    error(e.message);
    quit_ = true;
    return;
  }
  for (Slot& sl : slots_)
    if (sl.obj && sl.obj->order_ >= firstOrder) sl.obj->origin_ = scene.get();
  host_.preparePictures(scene->pictures());
  loadedScenes_.push_back(std::move(scene));
  processDestroys();  // copies of persistent singletons remove themselves in the frame they appear

  if (!startupDone_) {
    startupDone_ = true;
    for (auto& hook : startupHooks_) hook();
  }
}

void Runtime::onStartup(std::function<void()> hook) {
  if (startupDone_)
    hook();
  else
    startupHooks_.push_back(std::move(hook));
}

// ---------------------------------------------------------------- objects

GameObject& Runtime::createObject(std::string name, GameObject* parent) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& sl = slots_[index];
  sl.gen = sl.gen + 1 == 0 ? 1 : sl.gen + 1;
  sl.obj = std::make_unique<GameObject>(this, ObjectId{index, sl.gen}, std::move(name));
  GameObject& obj = *sl.obj;
  objects_.add(obj);
  obj.order_ = nextOrder_++;
  if (parent) {
    obj.parent_ = parent;
    parent->children_.push_back(&obj);
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

GameObject* Runtime::get(ObjectId id) const {
  if (!id || id.index >= slots_.size()) return nullptr;
  const Slot& sl = slots_[id.index];
  return sl.gen == id.gen ? sl.obj.get() : nullptr;
}

GameObject& Runtime::get(ObjectRef ref) const {
  GameObject* o = get(ref.id);
  if (!o || o->destroyPending_) throw LookupError("object", "(reference to a destroyed or unset object)");
  return *o;
}

namespace {
GameObject* findIn(GameObject* o, std::string_view name) {
  if (!o->activeSelf() || o->destroyed()) return nullptr;
  if (o->name() == name) return o;
  for (GameObject* c : o->children())
    if (GameObject* f = findIn(c, name)) return f;
  return nullptr;
}
void walk(GameObject* o, const std::function<void(GameObject&)>& fn) {
  fn(*o);
  for (size_t i = 0; i < o->children().size(); ++i) walk(o->children()[i], fn);
}
}  // namespace

GameObject* Runtime::tryFind(std::string_view name) const {
  for (GameObject* r : roots_)
    if (GameObject* f = findIn(r, name)) return f;
  return nullptr;
}

GameObject& Runtime::find(std::string_view name) const {
  if (GameObject* f = tryFind(name)) return *f;
  throw LookupError("object", std::string(name));
}

void Runtime::forEachObject(const std::function<void(GameObject&)>& fn) const {
  for (size_t i = 0; i < roots_.size(); ++i) walk(roots_[i], fn);
}

size_t Runtime::objectCount() const { return slots_.size() - 1 - freeSlots_.size(); }

void Runtime::Destroy(GameObject& obj) {
  if (obj.destroyPending_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyPending_ = true;
    for (GameObject* c : o.children_) mark(*c);
  };
  mark(obj);
  objectsDestroyed_ = true;
}

void Runtime::DontDestroyOnLoad(GameObject& obj) {
  GameObject* root = &obj;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

// The lists that every destroy touches (roots, behaviours) are compacted once for the whole
// batch, not once for each object, so that destroying N objects costs O(N).
void Runtime::destroyAll(const std::vector<GameObject*>& doomed) {
  ++destroying_;
  for (GameObject* o : doomed)
    if (get(o->id_) == o) destroyNow(*o);  // not gone already with a parent it was moved under
  if (--destroying_ > 0) return;
  compactBehaviours();
  // A destroyed root is still listed, and alive in retired_ until here.
  std::erase_if(roots_, [this](GameObject* r) { return get(r->id_) != r; });
  retired_.clear();
}

void Runtime::destroyNow(GameObject& obj) {
  // Children first, so every object's parts are still there while its components hear onDestroy.
  while (!obj.children_.empty()) destroyNow(*obj.children_.back());
  for (auto& c : obj.components_) {
    if (!c->removed_) {
      c->removed_ = true;
      dispatch(c->classInfo().name, "onDestroy", [&] { c->onDestroy(); });
    }
  }
  killOwnedBy(obj.id_, nullptr);
  tweens_->objectDestroyed(obj);
  if (obj.audio && obj.audio->playing_) host_.stopSound(obj.audio->hostVoice_);
  if (pressed_ == obj.id_) pressed_ = {};
  componentsRemoved_ = true;  // the behaviour list points at these components until the batch ends
  if (obj.parent_) {
    // Children go from the last, so this is the last of its siblings but for a reparenting.
    auto& sib = obj.parent_->children_;
    if (sib.back() == &obj)
      sib.pop_back();
    else
      sib.erase(std::find(sib.begin(), sib.end(), &obj));
  }
  obj.destroyPending_ = true;  // finds skip it, though a root stays listed to the end of the batch
  const uint32_t index = obj.id_.index;
  retired_.push_back(std::move(slots_[index].obj));
  freeSlots_.push_back(index);
  objects_.remove(obj.id_);
}

void Runtime::processDestroys() {
  if (!objectsDestroyed_) return;
  objectsDestroyed_ = false;
  // Collect the top-most doomed objects; destroying them takes their children.
  std::vector<GameObject*> doomed;
  for (Slot& sl : slots_)
    if (sl.obj && sl.obj->destroyPending_ && !(sl.obj->parent_ && sl.obj->parent_->destroyPending_))
      doomed.push_back(sl.obj.get());
  std::sort(doomed.begin(), doomed.end(), [](GameObject* a, GameObject* b) { return a->order_ < b->order_; });
  destroyAll(doomed);
}

void Runtime::setObjectActive(GameObject& obj, bool on) {
  if (obj.active_ == on) return;
  const bool wasActive = obj.activeInHierarchy();
  obj.active_ = on;
  trace_.event("active").str("object", obj.name_).boolean("active", on);
  const bool isActive = obj.activeInHierarchy();
  if (wasActive != isActive) activateTree(obj, isActive, true);
}

void Runtime::activateTree(GameObject& obj, bool on, bool root) {
  if (!root && !obj.active_) return;  // its own flag keeps this subtree as it was
  if (!on) {
    killOwnedBy(obj.id_, nullptr);  // routines stop with their object
    if (obj.audio && obj.audio->playing_) audioStop(*obj.audio);
    if (pressed_ == obj.id_) pressed_ = {};
  }
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Behaviour* c = obj.components_[i].get();
    if (c->removed_) continue;
    if (on)
      dispatch(c->classInfo().name, "onEnable", [&] { c->onEnable(); });
    else
      dispatch(c->classInfo().name, "onDisable", [&] { c->onDisable(); });
  }
  for (size_t i = 0; i < obj.children_.size(); ++i) activateTree(*obj.children_[i], on, false);
}

void Runtime::reparented(GameObject& obj, GameObject* oldParent, GameObject* newParent) {
  if (!oldParent) roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  if (!newParent) roots_.push_back(&obj);
}

// ---------------------------------------------------------------- components

Behaviour& Runtime::attach(GameObject& obj, const ClassInfo& ci) {
  std::unique_ptr<Behaviour> c = ci.create();
  Behaviour& ref = *c;
  ref.object_ = &obj;
  ref.rt_ = this;
  ref.order_ = nextOrder_++;
  ref.addedFrame_ = frame_;
  obj.components_.push_back(std::move(c));
  behaviours_.push_back(&ref);
  toStart_.push_back(&ref);
  return ref;
}

Behaviour& Runtime::attachForLoad(GameObject& obj, const ClassInfo& ci) { return attach(obj, ci); }

void Runtime::finishLoad(const std::vector<Behaviour*>& loaded) {
  for (Behaviour* c : loaded) {
    if (c->removed_ || c->object_->destroyPending_) continue;
    dispatch(c->classInfo().name, "awake", [&] { c->awake(); });
  }
  for (Behaviour* c : loaded) {
    if (c->removed_ || c->object_->destroyPending_ || !c->object_->activeInHierarchy()) continue;
    dispatch(c->classInfo().name, "onEnable", [&] { c->onEnable(); });
  }
  // Sounds and particles marked to play on awake.
  for (Slot& sl : slots_) {
    GameObject* o = sl.obj.get();
    if (!o || o->destroyPending_ || o->order_ < loadFirstOrder_ || !o->activeInHierarchy()) continue;
    if (o->audio && o->audio->playOnAwake && !o->audio->playing_) o->audio->Play();
    if (o->particles && o->particles->playOnAwake && !o->particles->isEmitting()) o->particles->Play();
    if (o->animator && o->animator->playOnStart) o->animator->Play();
  }
}

Behaviour& Runtime::AddComponent(GameObject& obj, std::string_view className) {
  const ClassInfo* ci = classes_.find(className);
  if (!ci) throw LookupError("class", std::string(className));
  Behaviour& c = attach(obj, *ci);
  trace_.event("component").str("op", "added").str("object", obj.name_).str("class", ci->name);
  dispatch(ci->name, "awake", [&] { c.awake(); });
  if (!c.removed_ && obj.activeInHierarchy()) dispatch(ci->name, "onEnable", [&] { c.onEnable(); });
  return c;
}

void Runtime::RemoveComponent(Behaviour& c) {
  if (c.removed_) return;
  c.removed_ = true;
  componentsRemoved_ = true;
  componentsToFree_ = true;
  trace_.event("component").str("op", "removed").str("object", c.object_->name_).str("class", c.classInfo().name);
  killOwnedBy(c.object_->id_, &c);
}

void Runtime::compactBehaviours() {
  if (!componentsRemoved_ || walking_ > 0) return;
  componentsRemoved_ = false;
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return b->removed_; }),
                    behaviours_.end());
  toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), [](Behaviour* b) { return b->removed_; }),
                 toStart_.end());
}

void Runtime::removeDeadComponents() {
  if (!componentsToFree_) return;
  componentsToFree_ = false;
  for (Slot& sl : slots_) {
    if (!sl.obj) continue;
    auto& list = sl.obj->components_;
    for (auto& c : list)
      if (c->removed_ && !c->destroyNotified_) {
        c->destroyNotified_ = true;
        dispatch(c->classInfo().name, "onDestroy", [&] { c->onDestroy(); });
      }
  }
  // Unlink first so nothing points at a freed component, then free.
  compactBehaviours();
  for (Slot& sl : slots_) {
    if (!sl.obj) continue;
    auto& list = sl.obj->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::unique_ptr<Behaviour>& c) { return c->removed_; }),
               list.end());
  }
}

// ---------------------------------------------------------------- calls by name

void Runtime::reportLookupError(const LookupError& e, std::string_view cls, std::string_view method) {
  std::string line = e.what();
  line += " (in ";
  line += cls;
  line += '.';
  line += method;
  line += ')';
  error(line);
}

int Runtime::callMethod(GameObject& obj, std::string_view method, const std::string_view* arg, CallVia via) {
  int n = 0;
  // Index walk: a called method may add components to this object.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Behaviour* c = obj.components_[i].get();
    if (c->removed_) continue;
    const MethodInfo* m = c->classInfo().method(method);
    if (!m || !(arg ? static_cast<bool>(m->call1) : static_cast<bool>(m->call))) continue;
    ++n;
    traceCall(c->classInfo().name, method, via);
    dispatch(c->classInfo().name, method, [&] {
      if (arg)
        m->call1(*c, *arg);
      else
        m->call(*c);
    });
  }
  return n;
}

int Runtime::callMethod(GameObject& obj, std::string_view method, CallVia via) {
  return callMethod(obj, method, nullptr, via);
}

int Runtime::callMethod(GameObject& obj, std::string_view method, std::string_view arg, CallVia via) {
  return callMethod(obj, method, &arg, via);
}

void Runtime::traceCall(std::string_view cls, std::string_view method, CallVia via) {
  trace_.event("call").str("class", cls).str("method", method).str("via", callViaName(via));
}

void Runtime::Invoke(Behaviour& owner, std::string_view method, float delay) {
  Delayed d{owner.object_->id_, &owner, std::string(method), time_ + std::max(0.0f, delay)};
  (walkingTimers_ ? delayedAdded_ : delayed_).push_back(std::move(d));
}

void Runtime::StartCoroutine(Behaviour& owner, Routine routine, std::string_view name) {
  Routine::Handle h = routine.release();
  if (!h) return;
  RunningRoutine r{owner.object_->id_, &owner, h, std::string(name)};
  if (owner.removed_ || owner.object_->destroyPending_ || !owner.object_->activeInHierarchy()) {
    h.destroy();
    return;
  }
  // A routine runs at once up to its first wait.
  resumeRoutine(r);
  if (r.handle) (walkingTimers_ ? routinesAdded_ : routines_).push_back(std::move(r));
}

void Runtime::resumeRoutine(RunningRoutine& r) {
  auto& p = r.handle.promise();
  p.waitKind = WaitKind::None;
  r.handle.resume();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const LookupError& e) {
      reportLookupError(e, r.component->classInfo().name, r.name);
    }
  }
  if (r.handle.done() || p.error) {
    r.handle.destroy();
    r.handle = {};
    return;
  }
  switch (p.waitKind) {
    case WaitKind::Seconds: r.due = time_ + std::max(0.0f, p.waitSeconds); break;
    case WaitKind::Frame:
    case WaitKind::None: r.due = time_ + 1e-9; break;
    case WaitKind::Http: r.due = 0; break;
  }
}

void Runtime::killOwnedBy(ObjectId id, Behaviour* component) {
  auto kill = [&](auto& list) {
    for (auto& d : list)
      if (d.owner == id && (!component || d.component == component)) d.dead = true;
  };
  kill(delayed_);
  kill(delayedAdded_);
  kill(routines_);
  kill(routinesAdded_);
  if (!walkingTimers_) sweepTimers();
}

void Runtime::sweepTimers() {
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.dead; }),
                 delayed_.end());
  for (auto* list : {&routines_, &routinesAdded_})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](RunningRoutine& r) {
                                 if (!r.dead && r.handle) return false;
                                 if (r.handle) r.handle.destroy();
                                 r.handle = {};
                                 return true;
                               }),
                list->end());
}

// ---------------------------------------------------------------- the frame

void Runtime::step(float dt) {
  ++frame_;
  gate_->beginFrame(dt);
  if (held()) {
    modalStep(dt);
    return;
  }
  dt_ = dt;
  time_ += dt;
  trace_.setClock(time_, frame_);
  if (sceneIndex_ < 0 && pendingScene_ >= 0) doLoadScene();

  http_->deliver();
  if (overlay_) overlay_->beginFrame(dt);
  input_ = host_.input();
  const bool back = input_.backDown;
  backUp_ = prevBackDown_ && !back;
  backDownEdge_ = back && !prevBackDown_;
  prevBackDown_ = back;

  fixedSteps();
  pointerPhase();
  startAndUpdate();
  timersPhase();
  tweens_->update(dt);
  endOfFrame();
  if (host_.wantsFrame()) {
    buildDrawList();
    host_.present(drawList_);
  }
}

namespace {

Quad colliderQuad(const GameObject& o) {
  const BoxCollider& c = *o.collider;
  const float x0 = c.offset.x - c.size.x / 2, x1 = c.offset.x + c.size.x / 2;
  const float y0 = c.offset.y - c.size.y / 2, y1 = c.offset.y + c.size.y / 2;
  Quad q;
  const Vec3 a = o.transformPoint({x0, y0, 0}), b = o.transformPoint({x1, y0, 0});
  const Vec3 cc = o.transformPoint({x1, y1, 0}), d = o.transformPoint({x0, y1, 0});
  q.p[0] = {a.x, a.y};
  q.p[1] = {b.x, b.y};
  q.p[2] = {cc.x, cc.y};
  q.p[3] = {d.x, d.y};
  return q;
}

// Separating-axis test of two convex quads.
bool overlap(const Quad& a, const Quad& b) {
  for (const Quad* q : {&a, &b}) {
    for (int i = 0; i < 2; ++i) {
      const Vec2 e = q->p[(i + 1) % 4] - q->p[i];
      const Vec2 n{-e.y, e.x};
      float amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
      for (int k = 0; k < 4; ++k) {
        const float pa = a.p[k].x * n.x + a.p[k].y * n.y;
        const float pb = b.p[k].x * n.x + b.p[k].y * n.y;
        amin = std::min(amin, pa);
        amax = std::max(amax, pa);
        bmin = std::min(bmin, pb);
        bmax = std::max(bmax, pb);
      }
      if (amax < bmin || bmax < amin) return false;
    }
  }
  return true;
}

bool collidable(const GameObject& o) {
  return o.collider && o.collider->enabled && !o.destroyed() && o.activeInHierarchy();
}

}  // namespace

void Runtime::fixedSteps() {
  physicsAccum_ += dt_;
  const double step = config_.fixedStep;
  while (physicsAccum_ + 1e-7 >= step) {
    physicsAccum_ -= step;
    physicsStep();
  }
}

void Runtime::physicsStep() {
  // Detect first, then report, so what the callbacks change counts from the next step.
  colliders_.clear();
  for (Slot& sl : slots_)
    if (sl.obj && collidable(*sl.obj)) colliders_.push_back(sl.obj.get());
  quads_.resize(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) quads_[i] = colliderQuad(*colliders_[i]);
  for (Contact& c : contacts_) c.seen = false;
  events_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    for (size_t j = i + 1; j < colliders_.size(); ++j) {
      GameObject* a = colliders_[i];
      GameObject* b = colliders_[j];
      if (!a->collider->isTrigger && !b->collider->isTrigger) continue;
      if (!overlap(quads_[i], quads_[j])) continue;
      ObjectId ia = a->id_, ib = b->id_;
      if (a->order_ > b->order_) std::swap(ia, ib);
      auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.a == ia && c.b == ib; });
      if (it == contacts_.end()) {
        contacts_.push_back({ia, ib, true});
        events_.push_back({ia, ib, 0});
      } else {
        it->seen = true;
        events_.push_back({ia, ib, 1});
      }
    }
  }
  // Leaves are reported before enters and stays: contacts end before new ones begin.
  const size_t found = events_.size();
  for (const Contact& c : contacts_)
    if (!c.seen) events_.push_back({c.a, c.b, 2});
  std::rotate(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(found), events_.end());
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [](const Contact& c) { return !c.seen; }),
                  contacts_.end());
  static constexpr const char* kNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
  for (const TriggerEvent& ev : events_) {
    for (int side = 0; side < 2; ++side) {
      GameObject* self = get(side == 0 ? ev.a : ev.b);
      GameObject* other = get(side == 0 ? ev.b : ev.a);
      if (!self || !other || self->destroyPending_ || !self->activeInHierarchy()) continue;
      for (size_t k = 0; k < self->components_.size(); ++k) {
        Behaviour* c = self->components_[k].get();
        if (c->removed_) continue;
        dispatch(c->classInfo().name, kNames[ev.kind], [&] {
          if (ev.kind == 0)
            c->onTriggerEnter(*other);
          else if (ev.kind == 1)
            c->onTriggerStay(*other);
          else
            c->onTriggerExit(*other);
        });
      }
    }
  }
}

bool Runtime::drawnAbove(const GameObject& a, const GameObject& b) {
  const auto order = [](const GameObject& o) { return o.sprite ? o.sprite->sortingOrder : o.image ? o.image->sortingOrder : 0; };
  // Highest sorting order first, then the nearest z (the camera looks toward +z), then the later object.
  if (order(a) != order(b)) return order(a) > order(b);
  const float za = a.position().z, zb = b.position().z;
  if (za != zb) return za < zb;
  return a.order_ > b.order_;
}

GameObject* Runtime::exactHit(Vec3 world) const {
  GameObject* best = nullptr;
  for (const Slot& sl : slots_) {
    GameObject* o = sl.obj.get();
    if (!o || !collidable(*o) || pictureHidden(*o)) continue;
    const Vec3 local = o->inverseTransformPoint(world);
    const BoxCollider& c = *o->collider;
    if (std::fabs(local.x - c.offset.x) > c.size.x / 2 || std::fabs(local.y - c.offset.y) > c.size.y / 2) continue;
    if (!best || drawnAbove(*o, *best)) best = o;
  }
  return best;
}

// The topmost collider under the point when it answers a press; otherwise the nearest
// centre among the things that answer whose press area holds the point and that are drawn
// above the collider hit (a panel keeps the buttons under it); otherwise that collider.
// An object whose picture is hidden is passed over: what the child cannot see does not take
// the press from what it can see.
GameObject* Runtime::hitTest(Vec3 world) const {
  GameObject* exact = exactHit(world);
  if (exact && takesTouch(*exact)) return exact;
  const Vec2 p{world.x, world.y};
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const Slot& sl : slots_) {
    GameObject* o = sl.obj.get();
    if (!o || !collidable(*o) || pictureHidden(*o) || !takesTouch(*o) || (exact && !drawnAbove(*o, *exact))) continue;
    const PressArea area = pressArea(*o);
    if (!area.contains(p)) continue;
    const Vec2 d = p - area.center;
    const float distance = d.x * d.x + d.y * d.y;
    if (!best || distance < bestDistance || (distance == bestDistance && drawnAbove(*o, *best))) {
      best = o;
      bestDistance = distance;
    }
  }
  return best ? best : exact;
}

PressArea Runtime::pressArea(const GameObject& obj) const {
  if (!obj.collider) return {};
  const Quad q = colliderQuad(obj);
  Vec2 lo = q.p[0], hi = q.p[0];
  for (const Vec2& c : q.p) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  const Vec2 asked = obj.collider->press;
  const Vec2 size{std::max({hi.x - lo.x, asked.x, kMinPressSize}), std::max({hi.y - lo.y, asked.y, kMinPressSize})};
  return {(lo + hi) * 0.5f, size};
}

bool Runtime::takesTouch(const GameObject& obj) const {
  if (obj.tapButton && obj.tapButton->enabled()) return true;
  if (obj.button && obj.button->interactable()) return true;
  for (const auto& c : obj.components_)
    if (!c->removed_ && c->takesPointer()) return true;
  return false;
}

// A sprite or UI image that is switched off or fully transparent; an object without a
// picture (a pure hit box) is never hidden.
bool Runtime::pictureHidden(const GameObject& obj) {
  if (obj.sprite) return !obj.sprite->enabled || obj.sprite->color.a <= 0;
  if (obj.image) return !obj.image->enabled() || obj.image->color.a <= 0;
  return false;
}

void Runtime::pointerPhase() {
  const bool down = input_.pointerDown;
  const bool pressEdge = down && !prevPointerDown_;
  const bool releaseEdge = !down && prevPointerDown_;
  prevPointerDown_ = down;
  auto send = [&](GameObject& o, int kind) {
    static constexpr const char* kNames[] = {"onPointerDown", "onPointerDrag", "onPointerUp"};
    ++walking_;
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Behaviour* c = o.components_[k].get();
      if (c->removed_ || !c->started_) continue;
      dispatch(c->classInfo().name, kNames[kind], [&] {
        if (kind == 0)
          c->onPointerDown();
        else if (kind == 1)
          c->onPointerDrag();
        else
          c->onPointerUp();
      });
      if (o.destroyPending_) break;
    }
    --walking_;
  };

  pressMissed_ = false;
  if (pressEdge) {
    GameObject* hit = hitTest(pointerWorld());
    pressed_ = hit ? hit->id_ : ObjectId{};
    pressMissed_ = !hit || !takesTouch(*hit);
    if (hit) send(*hit, 0);
    return;
  }
  GameObject* held = get(pressed_);
  if (held && (held->destroyPending_ || !held->activeInHierarchy())) held = nullptr;
  if (down && held) {
    send(*held, 1);
  } else if (releaseEdge && held) {
    send(*held, 2);
    // A tap: the release lands on the object that got the press.
    if (!held->destroyPending_ && hitTest(pointerWorld()) == held) {
      if (held->tapButton && held->tapButton->enabled()) fireButton(*held, held->tapButton->target, held->tapButton->method,
                                                                   held->tapButton->hasArgument, held->tapButton->argument);
      if (held->button && held->button->interactable()) fireButton(*held, held->button->target, held->button->method,
                                                                   held->button->hasArgument, held->button->argument);
    }
  }
  if (releaseEdge) pressed_ = {};
}

void Runtime::fireButton(GameObject& self, ObjectRef target, const std::string& method, bool hasArg,
                         const std::string& arg) {
  if (method.empty()) return;
  GameObject* t = target ? get(target.id) : &self;
  if (!t || t->destroyPending_) {
    error("object not found: (tap target of " + self.name_ + ")");
    return;
  }
  if (hasArg)
    callMethod(*t, method, arg, CallVia::Tap);
  else
    callMethod(*t, method, CallVia::Tap);
}

void Runtime::startAndUpdate() {
  // Starts: components added before this frame, on active objects.
  if (!toStart_.empty()) {
    startBatch_.swap(toStart_);
    toStart_.clear();
    ++walking_;
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Behaviour* c = startBatch_[i];
      if (c->removed_) continue;
      if (c->addedFrame_ >= frame_ || !c->object_->activeInHierarchy() || c->object_->destroyPending_) {
        toStart_.push_back(c);
        continue;
      }
      c->started_ = true;
      dispatch(c->classInfo().name, "start", [&] { c->start(); });
    }
    --walking_;
    startBatch_.clear();
  }
  // Updates, in scene order; components added during the walk wait for the next frame.
  ++walking_;
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* c = behaviours_[i];
    if (c->removed_ || !c->started_ || c->object_->destroyPending_ || !c->object_->activeInHierarchy()) continue;
    dispatch(c->classInfo().name, "update", [&] { c->update(); });
  }
  --walking_;
  compactBehaviours();
  // Sprite animations and particles.
  for (size_t i = 1; i < slots_.size(); ++i) {
    GameObject* o = slots_[i].obj.get();
    if (!o || o->destroyPending_) continue;
    if (o->animator && o->animator->isPlaying() && o->activeInHierarchy()) o->animator->advance(dt_);
    if (o->particles && o->particles->isPlaying()) o->particles->simulate(dt_, effectsRandom_);
  }
}

void Runtime::timersPhase() {
  walkingTimers_ = true;
  for (size_t i = 0; i < delayed_.size(); ++i) {
    if (delayed_[i].dead || delayed_[i].due > time_ + 1e-6) continue;
    Delayed& d = delayed_[i];
    d.dead = true;
    Behaviour* c = d.component;
    GameObject* o = get(d.owner);
    if (!o || c->removed_ || o->destroyPending_) continue;
    const MethodInfo* m = c->classInfo().method(d.method);
    if (!m || !m->call) continue;
    traceCall(c->classInfo().name, d.method, CallVia::Invoke);
    const std::string method = d.method;  // the list may grow while the method runs
    dispatch(c->classInfo().name, method, [&] { m->call(*c); });
  }
  for (size_t i = 0; i < routines_.size(); ++i) {
    RunningRoutine& r = routines_[i];
    if (r.dead || !r.handle) continue;
    GameObject* owner = get(r.owner);
    if (!owner || owner->destroyPending_ || r.component->removed_) {
      r.dead = true;
      continue;
    }
    const auto kind = r.handle.promise().waitKind;
    const bool due = kind == WaitKind::Http ? http_->isDone(r.handle.promise().waitHttp) : r.due <= time_ + 1e-6;
    if (!due) continue;
    RunningRoutine copy = r;  // resume may add routines, which never moves routines_ while walking
    resumeRoutine(copy);
    routines_[i].due = copy.due;
    routines_[i].handle = copy.handle;
    if (!copy.handle) routines_[i].dead = true;
  }
  walkingTimers_ = false;
  for (auto& d : delayedAdded_) delayed_.push_back(std::move(d));
  delayedAdded_.clear();
  for (auto& r : routinesAdded_) routines_.push_back(std::move(r));
  routinesAdded_.clear();
  sweepTimers();
}

void Runtime::endOfFrame() {
  removeDeadComponents();
  processDestroys();
  if (pendingScene_ >= 0) doLoadScene();
}

// ---------------------------------------------------------------- drawing

void Runtime::buildDrawList() {
  drawScratch_.clear();
  drawList_.cameraCenter = camera_.center;
  drawList_.cameraHalfHeight = camera_.halfHeight;
  for (size_t i = 1; i < slots_.size(); ++i) {
    GameObject* o = slots_[i].obj.get();
    if (!o || o->destroyPending_ || !o->activeInHierarchy()) continue;
    const Affine2 world = o->worldAffine();
    const Vec3 pos{world.tx, world.ty, world.tz};
    auto quadItem = [&](DrawItem& it, Vec2 size, Vec2 pivot) {
      const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
      const Vec3 a = world.apply({x0, y0, 0});
      const Vec3 b = world.apply({x0 + size.x, y0, 0});
      const Vec3 c = world.apply({x0, y0 + size.y, 0});
      it.origin = {a.x, a.y};
      it.axisX = {b.x - a.x, b.y - a.y};
      it.axisY = {c.x - a.x, c.y - a.y};
      it.z = pos.z;
      it.order = o->order_;
    };
    if (o->sprite && o->sprite->enabled) {
      if (const SpriteDef* def = o->sprite->def()) {
        DrawItem it;
        it.kind = DrawKind::Sprite;
        quadItem(it, def->size, def->pivot);
        it.tint = o->sprite->color;
        it.image = &def->image;
        it.shapeColor = def->color;
        it.shape = static_cast<uint8_t>(def->shape);
        it.sortingOrder = o->sprite->sortingOrder;
        it.flipX = o->sprite->flipX;
        if (o->material) {
          it.uvOffset = o->material->offset;
          it.uvTiling = o->material->tiling;
          if (!o->material->texture.empty()) it.image = &o->material->texture;
        }
        drawScratch_.push_back(it);
      }
    }
    if (o->image && o->image->enabled()) {
      DrawItem it;
      it.kind = DrawKind::Image;
      const SpriteDef* def = o->image->collection && o->image->spriteId >= 0 &&
                                     o->image->spriteId < static_cast<int>(o->image->collection->sprites.size())
                                 ? &o->image->collection->sprites[o->image->spriteId]
                                 : nullptr;
      quadItem(it, def ? def->size : o->image->size, def ? def->pivot : Vec2{0.5f, 0.5f});
      it.tint = o->image->color;
      if (def) {
        it.image = &def->image;
        it.shapeColor = def->color;
        it.shape = static_cast<uint8_t>(def->shape);
      }
      it.textureId = o->image->textureId;
      it.fill = o->image->fillAmount();
      it.fillMethod = static_cast<uint8_t>(o->image->fillMethod);
      it.sortingOrder = o->image->sortingOrder;
      drawScratch_.push_back(it);
    }
    if (o->text && !o->text->text().empty()) {
      DrawItem it;
      it.kind = DrawKind::Text;
      // Text: origin is the anchor (centre of the line), axes scaled to the glyph height.
      const Vec2 s = o->worldScale();
      const Vec2 r = o->right();
      const float h = o->text->size;
      it.origin = {pos.x, pos.y};
      it.axisX = {r.x * h * s.x, r.y * h * s.x};
      it.axisY = {-r.y * h * s.y, r.x * h * s.y};
      it.tint = o->text->color;
      it.text = &o->text->text();
      it.align = o->text->align == "left" ? 0 : o->text->align == "right" ? 2 : 1;
      it.sortingOrder = o->text->sortingOrder;
      it.z = pos.z;
      it.order = o->order_;
      drawScratch_.push_back(it);
    }
    if (o->particles) {
      for (const Particle& p : o->particles->particles()) {
        DrawItem it;
        it.kind = DrawKind::Particle;
        const float h = p.size / 2;
        it.origin = {p.position.x - h, p.position.y - h};
        it.axisX = {p.size, 0};
        it.axisY = {0, p.size};
        if (p.rotation != 0) {
          // Turned about the particle's centre.
          const float c = std::cos(p.rotation * kDegToRad), s = std::sin(p.rotation * kDegToRad);
          it.axisX = {p.size * c, p.size * s};
          it.axisY = {-p.size * s, p.size * c};
          it.origin = {p.position.x - h * (c - s), p.position.y - h * (s + c)};
        }
        if (!o->particles->image.empty()) it.image = &o->particles->image;
        it.tint = p.color;
        it.shapeColor = {1, 1, 1, 1};
        it.shape = 2;
        it.sortingOrder = o->particles->sortingOrder;
        it.z = p.position.z;
        it.order = o->order_;
        drawScratch_.push_back(it);
      }
    }
  }
  // Sort small keys, not the items, then gather: a total order, so std::sort is stable
  // enough, and stable_sort would take a temporary buffer every frame.
  std::vector<DrawItem>& items = drawScratch_;
  drawKeys_.clear();
  for (size_t i = 0; i < items.size(); ++i)
    drawKeys_.push_back({items[i].sortingOrder, items[i].z, items[i].order, static_cast<uint32_t>(i)});
  std::sort(drawKeys_.begin(), drawKeys_.end(), [](const DrawKey& a, const DrawKey& b) {
    if (a.sorting != b.sorting) return a.sorting < b.sorting;
    if (a.z != b.z) return a.z > b.z;  // far first
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;
  });
  drawList_.items.clear();
  for (const DrawKey& k : drawKeys_) drawList_.items.push_back(items[k.index]);
  if (overlay_) overlay_->draw(drawList_.items, camera_);
  gate_->draw(drawList_.items, camera_);
}

void Runtime::setModal(bool on) {
  if (on == modal_) return;
  modal_ = on;
  trace_.event("modal").boolean("on", on);
  holdSounds();
}

bool Runtime::held() const { return modal_ || gate_->isOpen(); }

// Sounds hold while a full-screen ad or the gate holds the game, once however many do.
void Runtime::holdSounds() {
  if (held() == soundsHeld_) return;
  soundsHeld_ = held();
  host_.pauseSounds(soundsHeld_);
}

// A frame under a full-screen ad or the parental gate: game time stands still and no scene
// phase runs; the overlay gets the frame, and the top layer (the gate when open, else the
// overlay) the pointer. The back key closes the gate on its release and is otherwise
// swallowed, so that none fires when the layer goes.
void Runtime::modalStep(float dt) {
  dt_ = 0;
  trace_.setClock(time_, frame_);
  if (overlay_) overlay_->beginFrame(dt);
  input_ = host_.input();
  const bool backReleased = prevBackDown_ && !input_.backDown;
  prevBackDown_ = input_.backDown;
  backUp_ = backDownEdge_ = false;
  const bool down = input_.pointerDown;
  const bool pressEdge = down && !prevPointerDown_, releaseEdge = !down && prevPointerDown_;
  prevPointerDown_ = down;
  if (pressEdge || releaseEdge) pressed_ = {};  // the scene's press does not outlive the overlay
  if (gate_->isOpen()) {
    if (backReleased) gate_->back();
    gate_->pointer(input_.pointer, down, pressEdge, releaseEdge);
  } else if (overlay_) {
    overlay_->pointer(input_.pointer, down, pressEdge, releaseEdge);
  }
  if (host_.wantsFrame()) {
    buildDrawList();
    host_.present(drawList_);
  }
}

// ---------------------------------------------------------------- platform

void Runtime::info(std::string_view line) {
  trace_.event("log").str("text", line);
  host_.logInfo(line);
}

void Runtime::error(std::string_view line) {
  trace_.event("error").str("text", line);
  host_.logError(line);
}

void Runtime::OpenURL(std::string_view url) {
  if (!isOpenableAddress(url)) {
    error("openUrl: refused an address that is not http or https: " + std::string(url));
    return;
  }
  if (config_.familyMode)
    gate_->ask(url);
  else
    openAddress(url);
}

void Runtime::openAddress(std::string_view url) {
  trace_.event("open_url").str("url", url);
  host_.openUrl(url);
}

void Runtime::Quit() {
  trace_.event("quit");
  notifyQuitting();
  quit_ = true;
  host_.quit();
}

void Runtime::notifyQuitting() {
  if (quittingNotified_) return;
  quittingNotified_ = true;
  for (auto& fn : quittingHooks_) fn();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* c = behaviours_[i];
    if (!c->removed_) dispatch(c->classInfo().name, "onApplicationQuit", [&] { c->onApplicationQuit(); });
  }
}

void Runtime::dropTexture(unsigned id) {
  if (textures_) textures_->drop(id);
}

unsigned Runtime::addTexture(int width, int height, std::vector<uint8_t> rgba) {
  const unsigned id = nextTexture_++;
  trace_.event("texture").integer("id", id).integer("width", width).integer("height", height);
  if (textures_) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels = std::move(rgba);
    textures_->put(id, std::move(img));
  }
  return id;
}

Reachability Runtime::internetReachability() { return host_.reachability(); }

void Runtime::setFullScreen(bool on) { host_.setFullScreen(on); }

void Runtime::setOrientationLandscapeLeft() { host_.setOrientationLandscapeLeft(); }

void Runtime::setCursorVisible(bool v) {
  cursorVisible_ = v;
  host_.setCursorVisible(v);
}

void Runtime::audioPlay(AudioSource& src) {
  if (src.playing_) host_.stopSound(src.hostVoice_);
  src.hostVoice_ = nextVoice_++;
  src.playing_ = true;
  src.endsAt_ = time_ + src.length;
  host_.playSound(src.hostVoice_, src.clip, src.loop, src.volume);
  trace_.event("sound").str("object", src.owner ? std::string_view(src.owner->name_) : std::string_view()).str("op", "play");
}

void Runtime::audioStop(AudioSource& src) {
  if (!src.isPlaying()) {
    src.playing_ = false;
    return;
  }
  src.playing_ = false;
  host_.stopSound(src.hostVoice_);
  trace_.event("sound").str("object", src.owner ? std::string_view(src.owner->name_) : std::string_view()).str("op", "stop");
}

// ---------------------------------------------------------------- registry, behaviour helpers

void ClassRegistry::add(const ClassInfo& info) {
  for (const ClassInfo*& c : classes_)
    if (c->name == info.name) {
      c = &info;
      return;
    }
  classes_.push_back(&info);
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  for (const ClassInfo* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

GameObject& Behaviour::find(std::string_view name) const { return rt_->find(name); }
GameObject& Behaviour::get(ObjectRef ref) const { return rt_->get(ref); }
void Behaviour::Invoke(std::string_view method, float delay) { rt_->Invoke(*this, method, delay); }
void Behaviour::StartCoroutine(Routine routine, std::string_view name) {
  rt_->StartCoroutine(*this, std::move(routine), name);
}

}  // namespace lr
