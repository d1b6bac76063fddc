// Where an object id leads while its object lives: for each id index, the generation that
// lives there, the object's core (transform and flags, in the dense pool) and the object.
// Services that keep objects by id across frames (the tween engine) resolve them here on every
// use, so an object that died, or whose index a new object took, resolves to nothing.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_id.h"

namespace lr {

class ObjectTable {
  struct Slot;

 public:
  // From now on obj.id() resolves to obj (the index is free, or held by a dead id).
  void add(GameObject& obj) {
    const ObjectId id = obj.id();
    assert(id && "an object without an id cannot be listed");
    if (id.index >= slots_.size()) {
      slots_.resize(id.index + 1);
      objects_.resize(id.index + 1);
    }
    slots_[id.index] = {&obj.core(), id.gen};
    objects_[id.index] = &obj;
  }
  // From now on `id` resolves to nothing; a newer id at the same index is left alone.
  void remove(ObjectId id) {
    if (id.index >= slots_.size() || slots_[id.index].gen != id.gen) return;
    slots_[id.index] = {};
    objects_[id.index] = nullptr;
  }

  // Null when the object is gone. Read on every tween step, so kept to the dense slots.
  ObjectCore* core(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.gen == id.gen ? s.core : nullptr;  // an empty slot's 0 matches no id of an object
  }
  // core() for a walk in which no object is added or removed: the slots are read once.
  class Cores {
   public:
    ObjectCore* operator()(ObjectId id) const {
      return id.index < size_ && slots_[id.index].gen == id.gen ? slots_[id.index].core : nullptr;
    }

   private:
    friend class ObjectTable;
    Cores(const Slot* s, size_t n) : slots_(s), size_(n) {}
    const Slot* slots_;
    size_t size_;
  };
  Cores cores() const { return {slots_.data(), slots_.size()}; }
  GameObject* object(ObjectId id) const { return core(id) ? objects_[id.index] : nullptr; }
  // The core at an index, whoever holds it (null for none); for prefetching.
  const ObjectCore* coreAt(uint32_t index) const { return index < slots_.size() ? slots_[index].core : nullptr; }

 private:
  struct Slot {
    ObjectCore* core = nullptr;
    uint32_t gen = 0;  // 0 = no object
  };
  std::vector<Slot> slots_;
  std::vector<GameObject*> objects_;
};

}  // namespace lr
