// Runtime: the frame (step and its phases' order), starts and updates, the end of the frame,
// and the draw list: a walk of the live objects asking their parts for draw items, sorted
// by sorting order, then z (far first), then creation order, with the overlay and the
// parental gate drawn last.
#include "platform/scene/runtime.h"

#include <algorithm>

#include "platform/ui/parental_gate.h"

namespace lr {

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
  const size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* c = updaters_[i];
    if (c->removed_ || !c->started_ || c->object_->destroyPending_ || !c->object_->activeInHierarchy()) continue;
    dispatch(c->classInfo().name, "update", [&] { c->update(); });
  }
  --walking_;
  compactBehaviours();
  // Sprite animations and particles.
  refreshPartLists();
  for (GameObject* o : partLists_.animated) {
    if (o->destroyPending_) continue;
    if (o->animator && o->animator->isPlaying() && o->activeInHierarchy()) o->animator->advance(dt_);
    if (o->particles && o->particles->isPlaying()) o->particles->simulate(dt_, effectsRandom_);
  }
}

void Runtime::refreshPartLists() {
  PartLists& l = partLists_;
  const uint64_t changes = partSlotChanges.load(std::memory_order_relaxed);
  if (!l.objectsChanged && l.partChanges == changes) return;
  l.objectsChanged = false;
  l.partChanges = changes;
  l.colliders.clear();
  l.drawn.clear();
  l.animated.clear();
  for (size_t i = 1; i < slots_.size(); ++i) {
    GameObject* o = slots_[i].obj.get();
    if (!o) continue;
    if (o->collider) l.colliders.push_back(o);
    if (o->draws()) l.drawn.push_back(o);
    if (o->animator || o->particles) l.animated.push_back(o);
  }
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
  refreshPartLists();
  for (GameObject* o : partLists_.drawn) {
    if (o->destroyPending_ || !o->activeInHierarchy()) continue;
    o->drawItems(*o, o->worldAffine(), drawScratch_);
  }
  sortDrawKeys();
  drawList_.items.clear();
  for (uint32_t i : drawOrder_) drawList_.items.push_back(drawScratch_[i]);
  if (overlay_) overlay_->draw(drawList_.items, camera_);
  gate_->draw(drawList_.items, camera_);
}

namespace {
template <class Key>
bool drawnBefore(const Key& a, const Key& b) {
  if (a.sorting != b.sorting) return a.sorting < b.sorting;
  if (a.z != b.z) return a.z > b.z;  // far first
  if (a.order != b.order) return a.order < b.order;
  return a.index < b.index;
}
}  // namespace

// Sorts small keys, not the items, into drawOrder_ (item indices). Frames mostly keep their
// keys, and then the last order stands; otherwise the last order is mended by insertion while
// that stays cheap. The order is total, so either way it is the one std::sort gives.
void Runtime::sortDrawKeys() {
  const std::vector<DrawItem>& items = drawScratch_;
  drawKeys_.clear();
  for (size_t i = 0; i < items.size(); ++i)
    drawKeys_.push_back({items[i].sortingOrder, items[i].z, items[i].order, static_cast<uint32_t>(i)});
  const bool same = drawKeys_.size() == lastKeys_.size() &&
                    std::equal(drawKeys_.begin(), drawKeys_.end(), lastKeys_.begin(), [](const DrawKey& a, const DrawKey& b) {
                      return a.sorting == b.sorting && a.z == b.z && a.order == b.order;
                    });
  lastKeys_.swap(drawKeys_);
  if (same) return;
  drawSorted_.clear();
  bool sorted = false;
  if (drawOrder_.size() == lastKeys_.size()) {
    for (uint32_t i : drawOrder_) drawSorted_.push_back(lastKeys_[i]);
    size_t budget = 4 * drawSorted_.size() + 64;  // moves; past that a full sort is cheaper
    sorted = true;
    for (size_t i = 1; i < drawSorted_.size() && sorted; ++i) {
      for (size_t j = i; j > 0 && drawnBefore(drawSorted_[j], drawSorted_[j - 1]); --j) {
        std::swap(drawSorted_[j], drawSorted_[j - 1]);
        if (--budget == 0) {
          sorted = false;
          break;
        }
      }
    }
  } else {
    drawSorted_ = lastKeys_;
  }
  if (!sorted) std::sort(drawSorted_.begin(), drawSorted_.end(), drawnBefore<DrawKey>);
  drawOrder_.clear();
  for (const DrawKey& k : drawSorted_) drawOrder_.push_back(k.index);
}

}  // namespace lr
