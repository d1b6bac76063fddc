// Generational handle of a scene object: stays valid as a value after the object dies,
// and resolves to nothing from then on.
#pragma once

#include <cstdint>
#include <functional>

namespace lr {

struct ObjectId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 = no object
  explicit operator bool() const { return gen != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

// A reference to a scene object held in a component field; set by the scene file by object name.
struct ObjectRef {
  ObjectId id;
  explicit operator bool() const { return static_cast<bool>(id); }
  friend bool operator==(ObjectRef, ObjectRef) = default;
};

}  // namespace lr
