// The tween engine: moves, rotations and scales of scene objects toward absolute targets
// or along named paths, with Penner's eases, loops, a conflict rule, and a completion
// method called by name. Running tweens live in a pool; starting one allocates nothing
// once the pool has grown. A tween holds its object's id and resolves it in the owner's
// object table on every step: a tween whose object is gone is dropped, never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object_id.h"

namespace lr {

class GameObject;
class ObjectTable;
class Trace;
class UiImage;

// Numbers are the eases' numbers in the game's tables.
enum class Ease : uint8_t {
  easeOutSine = 13,
  easeOutExpo = 16,
  linear = 21,
  easeInBounce = 23,
  easeOutBounce = 24,
  easeOutElastic = 30,
};
// f(t) for t in [0, 1].
float evaluateEase(Ease e, float t);
// Ease by name, without regard to case; nullopt for an unknown name.
std::optional<Ease> easeFromName(std::string_view name);
const char* easeName(Ease e);

enum class LoopType : uint8_t { none = 0, loop = 1, pingPong = 2 };
enum class TweenKind : uint8_t { Move, Rotate, Scale };
const char* tweenKindName(TweenKind k);

// Index of a named path in the engine's table.
struct PathId {
  int32_t index = -1;
  explicit operator bool() const { return index >= 0; }
  friend bool operator==(PathId, PathId) = default;
};

struct TweenRequest {
  TweenKind kind = TweenKind::Move;
  std::optional<float> x{}, y{}, z{};  // absent axes keep their value
  PathId path{};                       // move along this path instead of to x, y, z
  float time = 1;
  std::optional<float> speed{};  // when given, duration = distance / speed
  float delay = 0;
  Ease ease = Ease::easeOutExpo;
  LoopType looptype = LoopType::none;
  bool islocal = false;
  std::optional<std::string> oncomplete{};  // method name; "" calls nothing
  ObjectId oncompletetarget{};              // none = the animated object
  friend bool operator==(const TweenRequest&, const TweenRequest&) = default;
};

// A request built from named parameters, matched without regard to case:
// "x" "y" "z" "position" "path" "time" "speed" "delay" "easetype" "looptype" "islocal"
// "oncomplete" "oncompletetarget". Unknown names and wrong types are errors.
using TweenValue = std::variant<float, int, bool, std::string, Vec3, ObjectId, Ease, LoopType>;
struct TweenParam {
  std::string name;
  TweenValue value;
};

class TweenEngine;
struct TweenBuildError {
  std::string message;
};
// Throws TweenBuildError for a bad parameter; a "path" string is looked up in `engine`
// (throws LookupError("path", name) when it has none).
TweenRequest buildTweenRequest(TweenKind kind, const std::vector<TweenParam>& params, const TweenEngine& engine);

class TweenEngine {
 public:
  // Called for each completion with a method name (also ""); the runtime calls it by name.
  using CompletionFn = std::function<void(ObjectId target, std::string_view method)>;

  // Objects are found in `objects` (which outlives the engine); a tweened object must be listed there.
  explicit TweenEngine(const ObjectTable& objects);
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  void setCompletion(CompletionFn fn) { completion_ = std::move(fn); }
  void setTrace(Trace* trace) { trace_ = trace; }

  void MoveTo(GameObject& obj, TweenRequest req);
  void RotateTo(GameObject& obj, TweenRequest req);
  void ScaleTo(GameObject& obj, TweenRequest req);
  void start(GameObject& obj, const TweenRequest& req);  // by req.kind

  void Pause(GameObject& obj);
  void Resume(GameObject& obj);
  void Stop(GameObject& obj);
  // Removes the object's tweens without completions (the object is going away). Not needed
  // for safety (the next update drops tweens of objects gone from the table), but it frees
  // their slots at once and traces them under the object's name.
  void objectDestroyed(GameObject& obj);
  void clear();

  // Fill amount of a UI image toward `to` over `time`, from its value when the call is made.
  void ValueTo(GameObject& owner, UiImage& image, float to, float time, Ease ease, std::function<void()> onComplete);

  void update(float dt);

  // Named paths, looked up without regard to case.
  void setPath(std::string name, std::vector<Vec3> points);
  void clearPaths();
  PathId findPath(std::string_view name) const;          // invalid when absent
  PathId path(std::string_view name) const;              // throws LookupError("path", name)
  const std::vector<Vec3>& pathPoints(PathId id) const;

  size_t running() const;                  // tweens in the pool, waiting or started
  size_t runningOn(const GameObject& obj) const;
  // Warms the pool so that starting up to n tweens allocates nothing.
  void reserve(size_t n);

 private:
  struct Impl;
  Impl* impl_;
  CompletionFn completion_;
  Trace* trace_ = nullptr;
};

}  // namespace lr
