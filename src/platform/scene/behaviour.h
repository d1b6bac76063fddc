// Base of every component class (controllers, effects, drag components). The runtime calls
// the hooks below on the main thread; each call goes through the dispatch boundary, where
// a LookupError ends the handler with an error line and the game goes on.
//
// Timing, per frame (see Runtime::step):
//   awake      - when the component is created (scene load or AddComponent), at once
//   onEnable   - after awake, and whenever the object becomes active again
//   start      - in the first frame after the component was added, before its first update
//   update     - every frame, in scene order
//   pointer    - onPointerDown on press, onPointerDrag every frame while held, onPointerUp on release
//   triggers   - once per fixed step of 0.02 s: enter, stay, exit
//   onDestroy  - when the component or its object is removed, at the end of the frame
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/class_info.h"
#include "platform/scene/object_id.h"
#include "platform/scene/routine.h"

namespace lr {

class GameObject;
class Runtime;

#define LR_COMPONENT(Class)                 \
 public:                                    \
  static const ::lr::ClassInfo& info();     \
  const ::lr::ClassInfo& classInfo() const override { return info(); }

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual const ClassInfo& classInfo() const = 0;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onPointerDown() {}
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}
  // True for components that answer the pointer (drags, turn-by-dragging): the object takes a touch.
  virtual bool takesPointer() const { return false; }
  virtual void onTriggerEnter(GameObject& /*other*/) {}
  virtual void onTriggerStay(GameObject& /*other*/) {}
  virtual void onTriggerExit(GameObject& /*other*/) {}
  virtual void onDestroy() {}
  virtual void onApplicationQuit() {}

  GameObject& gameObject() const { return *object_; }
  Runtime& rt() const { return *rt_; }
  bool removed() const { return removed_; }
  bool started() const { return started_; }

  // Helpers for game code; all throw LookupError when nothing is found.
  GameObject& find(std::string_view name) const;
  GameObject& get(ObjectRef ref) const;
  // Calls `method` on this component after `delay` seconds of game time.
  void Invoke(std::string_view method, float delay);
  // Runs a routine owned by this component; `name` labels it in errors and the trace.
  void StartCoroutine(Routine routine, std::string_view name);

 private:
  friend class Runtime;
  GameObject* object_ = nullptr;
  Runtime* rt_ = nullptr;
  bool started_ = false;
  bool removed_ = false;
  bool destroyNotified_ = false;
  uint64_t order_ = 0;
  uint64_t addedFrame_ = 0;  // creation order, for scene-order walks
};

}  // namespace lr
