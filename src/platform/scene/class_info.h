// Published tables of a component class: its callable methods (called by name from tween
// completions, tap buttons, delayed calls) and its scene fields (set by the scene loader).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object_id.h"

namespace lr {

class Behaviour;
class Runtime;

// Thrown by a field codec when the scene value does not fit the field; the loader adds
// the file, object and field to the message.
struct FieldError {
  std::string message;
};

// What a field codec needs from the scene loader.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // The object the scene file names; throws FieldError when the scene has none.
  virtual ObjectId resolveObject(std::string_view name) = 0;
};

struct MethodInfo {
  std::string name;
  std::function<void(Behaviour&)> call;                     // set for methods without arguments
  std::function<void(Behaviour&, std::string_view)> call1;  // set for methods taking one text
};

struct FieldInfo {
  std::string name;
  std::string type;  // shown in error messages: "float", "object", "object[]", ...
  std::function<void(Behaviour&, const nlohmann::json&, FieldContext&)> load;
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  std::vector<MethodInfo> methods;
  std::vector<FieldInfo> fields;
  // Whether the class has a per-frame call (overrides update); only those are walked each frame.
  bool perFrame = true;

  const MethodInfo* method(std::string_view n) const {
    for (const auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
  const FieldInfo* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

// Every component class the scene files may name; filled by explicit registration calls
// at start-up (no static-initialisation tricks, so nothing is lost at link time).
class ClassRegistry {
 public:
  void add(const ClassInfo& info);
  const ClassInfo* find(std::string_view name) const;
  const std::vector<const ClassInfo*>& all() const { return classes_; }

  // Start-up hooks the game brings: each runtime made with this registry runs them once,
  // after the first scene's objects exist.
  void addStartupHook(std::function<void(Runtime&)> hook) { startupHooks_.push_back(std::move(hook)); }
  const std::vector<std::function<void(Runtime&)>>& startupHooks() const { return startupHooks_; }

 private:
  std::vector<const ClassInfo*> classes_;
  std::vector<std::function<void(Runtime&)>> startupHooks_;
};

}  // namespace lr
