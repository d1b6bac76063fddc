// The runtime's set-up and scenes: construction and teardown, the build list and scene
// loads, start-up hooks; the camera's conversions; the class registry and the Behaviour
// helpers that forward to the runtime. The rest of Runtime is split by concern:
//   runtime_objects.cpp   objects (create, find, destroy, activate) and components
//   runtime_calls.cpp     calls by name, delayed calls and routines
//   runtime_frame.cpp     the frame: step, starts and updates, end of frame, the draw list
//   runtime_triggers.cpp  fixed steps and trigger contacts
//   runtime_pointer.cpp   pointer dispatch, the hit test with its press margin, button clicks
//   runtime_platform.cpp  platform services, and the modal frame of the overlay and the gate
#include "platform/scene/runtime.h"

#include <algorithm>

#include "platform/scene/collider_quad.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/parental_gate.h"

namespace lr {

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


// ---------------------------------------------------------------- set-up

Runtime::Runtime(Host& host, const ClassRegistry& classes, RuntimeConfig config)
    : host_(host),
      classes_(classes),
      config_(std::move(config)),
      random_(config_.seed),
      effectsRandom_(config_.seed ^ 0x5eed5eedULL),
      tweens_(std::make_unique<TweenEngine>(objects_)),
      http_(std::make_unique<Http>(host, config_.feedBase)) {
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
  drawSorted_.reserve(256);
  lastKeys_.reserve(256);
  drawOrder_.reserve(256);
  contacts_.reserve(64);
  contactKeys_.reserve(64);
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
