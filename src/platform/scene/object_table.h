// Where an object id leads while its object lives: for each id index, the generation that
// lives there, the object and its core (transform and flags, in the dense pool). Services that
// keep objects by id across frames (the tween engine) resolve them here on every use, so an
// object that died, or whose index a new object took, resolves to nothing.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_id.h"

namespace lr {

class ObjectTable {
 public:
  struct Entry {
    ObjectCore* core = nullptr;
    GameObject* obj = nullptr;
    uint32_t gen = 0;  // 0 = no object
  };

  // From now on obj.id() resolves to obj (the index is free, or held by a dead id).
  void add(GameObject& obj) {
    const ObjectId id = obj.id();
    assert(id && "an object without an id cannot be listed");
    if (id.index >= entries_.size()) entries_.resize(id.index + 1);
    entries_[id.index] = {&obj.core(), &obj, id.gen};
  }
  // From now on `id` resolves to nothing; a newer id at the same index is left alone.
  void remove(ObjectId id) {
    if (id.index < entries_.size() && entries_[id.index].gen == id.gen) entries_[id.index] = {};
  }

  // Null when the object is gone. The entry may move when an object is added.
  const Entry* find(ObjectId id) const {
    if (id.index >= entries_.size()) return nullptr;
    const Entry& e = entries_[id.index];
    return e.gen == id.gen && id.gen != 0 ? &e : nullptr;
  }
  GameObject* object(ObjectId id) const {
    const Entry* e = find(id);
    return e ? e->obj : nullptr;
  }
  // The entry at an index, whoever holds it; for prefetching.
  const Entry* at(uint32_t index) const { return index < entries_.size() ? &entries_[index] : nullptr; }

  void reserve(size_t n) { entries_.reserve(n); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace lr
