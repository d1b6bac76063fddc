// Runtime: objects (creation, lookups, destroys in batches, activation, reparenting) and
// components (attaching, the loader's awake and enable, removal and freeing).
#include "platform/scene/runtime.h"

#include <algorithm>

namespace lr {

// ---------------------------------------------------------------- objects

GameObject& Runtime::createObject(std::string name, GameObject* parent) {
  // Slots are reused last freed first, and slots_ grows only when none is free.
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& sl = slots_[index];
  // The generation goes up on each use of a slot, so ids of its earlier object no longer match in
  // get(). A wrap to 0 is turned into 1, which keeps 0 out of the ids given here.
  sl.gen = sl.gen + 1 == 0 ? 1 : sl.gen + 1;
  sl.obj = std::make_unique<GameObject>(this, ObjectId{index, sl.gen}, std::move(name));
  GameObject& obj = *sl.obj;
  objects_.add(obj);
  partLists_.objectsChanged = true;
  // One counter numbers objects and components alike. Slots are reused, so this number, not the
  // slot index, tells which object is older.
  obj.order_ = nextOrder_++;
  if (parent) {
    obj.parent_ = parent;
    parent->children_.push_back(&obj);
    parent->hasChildren_ = true;
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

GameObject* Runtime::get(ObjectId id) const {
  // An id whose object is gone gives null in two ways: the slot is empty until it is reused, and
  // afterwards the generation differs. An id with generation 2 fails once the slot holds
  // generation 3.
  if (!id || id.index >= slots_.size()) return nullptr;
  const Slot& sl = slots_[id.index];
  return sl.gen == id.gen ? sl.obj.get() : nullptr;
}

GameObject& Runtime::get(ObjectRef ref) const {
  GameObject* o = get(ref.id);
  // Stricter than the lookup by id, which still returns an object that is marked but not yet
  // destroyed.
  if (!o || o->destroyPending_) throw LookupError("object", "(reference to a destroyed or unset object)");
  return *o;
}

namespace {
GameObject* findIn(GameObject* o, std::string_view name) {
  // An object that is off or doomed hides its whole subtree. Its own flag is enough here, because
  // the search comes down from the roots and has already passed every ancestor.
  if (!o->activeSelf() || o->destroyed()) return nullptr;
  if (o->name() == name) return o;
  for (GameObject* c : o->children())
    if (GameObject* f = findIn(c, name)) return f;
  return nullptr;
}
void walk(GameObject* o, const std::function<void(GameObject&)>& fn) {
  fn(*o);
  // The index and the size are read afresh on each turn, so fn may add children without breaking
  // the loop.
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

// One slot is left out of the count besides the free ones: 10 slots with 3 free give 6.
size_t Runtime::objectCount() const { return slots_.size() - 1 - freeSlots_.size(); }

void Runtime::Destroy(GameObject& obj) {
  // Only marks the object and everything under it; the objects stay in their slots until
  // processDestroys. A second call on a marked object does nothing.
  if (obj.destroyPending_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyPending_ = true;
    for (GameObject* c : o.children_) mark(*c);
  };
  mark(obj);
  objectsDestroyed_ = true;
}

void Runtime::DontDestroyOnLoad(GameObject& obj) {
  // Persistence is kept on the root, so asking for it on a child keeps the whole tree the child
  // belongs to.
  GameObject* root = &obj;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

// The lists that every destroy touches (roots, behaviours) are compacted once for the whole
// batch, not once for each object, so that destroying N objects costs O(N).
void Runtime::destroyAll(const std::vector<GameObject*>& doomed) {
  // Counts nested batches, in case an onDestroy starts another. Only the outermost goes on to the
  // cleanup, so objects retired by an inner batch stay readable for the outer one.
  ++destroying_;
  for (GameObject* o : doomed)
    if (get(o->id_) == o) destroyNow(*o);  // not gone already with a parent it was moved under
  if (--destroying_ > 0) return;
  killOrphanedTimers();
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
      // Set before the call, so a RemoveComponent on this component from its own onDestroy returns
      // at once.
      c->removed_ = true;
      dispatch(c->classInfo().name, "onDestroy", [&] { c->onDestroy(); });
    }
  }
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
    obj.parent_->hasChildren_ = !sib.empty();
  }
  obj.destroyPending_ = true;  // finds skip it, though a root stays listed to the end of the batch
  const uint32_t index = obj.id_.index;
  // The slot is emptied at once, so get() gives null from here on, while retired_ keeps the memory
  // valid for pointers still held by the batch.
  retired_.push_back(std::move(slots_[index].obj));
  freeSlots_.push_back(index);
  objects_.remove(obj.id_);
  partLists_.objectsChanged = true;
}

void Runtime::processDestroys() {
  if (!objectsDestroyed_) return;
  // Cleared before the work, so a Destroy called from an onDestroy sets it again and is picked up
  // by the next call.
  objectsDestroyed_ = false;
  // Collect the top-most doomed objects; destroying them takes their children.
  std::vector<GameObject*> doomed;
  for (Slot& sl : slots_)
    if (sl.obj && sl.obj->destroyPending_ && !(sl.obj->parent_ && sl.obj->parent_->destroyPending_))
      doomed.push_back(sl.obj.get());
  // Slot order is not age order: a new object in a reused slot 2 would come before an older one in
  // slot 7. Sorting by order_ destroys the oldest first.
  std::sort(doomed.begin(), doomed.end(), [](GameObject* a, GameObject* b) { return a->order_ < b->order_; });
  destroyAll(doomed);
}

void Runtime::setObjectActive(GameObject& obj, bool on) {
  if (obj.active_ == on) return;
  // Compared before and after the change: under an inactive parent both are false, so only the
  // flag changes and no component is called.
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
  // Walked by index because a handler may attach components and make the vector reallocate. The
  // raw pointer stays good, since the component itself does not move.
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
  // Keeps only the root list in step; the children_ lists are not touched here. An object that was
  // a root and stays one moves to the end.
  if (!oldParent) roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  if (!newParent) roots_.push_back(&obj);
}

// ---------------------------------------------------------------- components

Behaviour& Runtime::attach(GameObject& obj, const ClassInfo& ci) {
  // Links the component but calls none of its methods; awake and onEnable are left to the caller.
  // The object owns it, and the runtime's lists hold plain pointers.
  std::unique_ptr<Behaviour> c = ci.create();
  Behaviour& ref = *c;
  ref.object_ = &obj;
  ref.rt_ = this;
  ref.order_ = nextOrder_++;
  ref.addedFrame_ = frame_;
  obj.components_.push_back(std::move(c));
  behaviours_.push_back(&ref);
  if (ci.perFrame) updaters_.push_back(&ref);
  toStart_.push_back(&ref);
  return ref;
}

// Awake waits for finishLoad, so the loader can fill in the fields first.
Behaviour& Runtime::attachForLoad(GameObject& obj, const ClassInfo& ci) { return attach(obj, ci); }

void Runtime::finishLoad(const std::vector<Behaviour*>& loaded) {
  // Every awake comes before the first onEnable, and awake runs on inactive objects too. Both
  // loops check again for removal, since an earlier handler may have removed or destroyed a later
  // entry.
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
    // Objects numbered below loadFirstOrder_ are passed over, so those that were there earlier are
    // not started again.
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
  // The awake call may have removed the component or switched its object off, so both are checked
  // again.
  if (!c.removed_ && obj.activeInHierarchy()) dispatch(ci->name, "onEnable", [&] { c.onEnable(); });
  return c;
}

void Runtime::RemoveComponent(Behaviour& c) {
  if (c.removed_) return;
  // Only marked here, so a component may remove itself while one of its methods runs.
  // removeDeadComponents frees it later.
  c.removed_ = true;
  componentsRemoved_ = true;
  componentsToFree_ = true;
  trace_.event("component").str("op", "removed").str("object", c.object_->name_).str("class", c.classInfo().name);
  killOwnedBy(c.object_->id_, &c);
}

void Runtime::compactBehaviours() {
  // While a walk is under way the lists must not shift under its index. The flag stays set, so a
  // later call does the work.
  if (!componentsRemoved_ || walking_ > 0) return;
  componentsRemoved_ = false;
  for (auto* list : {&behaviours_, &updaters_, &toStart_})
    std::erase_if(*list, [](const Behaviour* b) { return b->removed_; });
}

void Runtime::removeDeadComponents() {
  if (!componentsToFree_) return;
  componentsToFree_ = false;
  for (Slot& sl : slots_) {
    if (!sl.obj) continue;
    auto& list = sl.obj->components_;
    for (auto& c : list)
      if (c->removed_ && !c->destroyNotified_) {
        // Set before the call, so onDestroy is not sent twice to the same component.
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

}  // namespace lr
