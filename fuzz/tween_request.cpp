// The tween request builder: any mix of parameter names, types and values, one parameter a
// line, then the request it builds run on an object in the engine.
//
//   move                      first line: move, rotate or scale (anything else: move)
//   x f 1.5                   NAME TYPE VALUE, TYPE one of
//   position v 1 2 3            f float, i integer, b boolean (0/1), s string (the rest of
//   easetype e 3                the line), v vector (three floats), o object (index gen),
//   looptype l 1                e ease, l loop type (the n-th of the enum, modulo its size)
//
// Lines that do not read as a parameter are skipped. The builder must either give a request
// whose values are usable (finite, in range, a known ease and loop type) or throw its own
// error naming one of the parameters; it must not care about the case of names. A request
// that does not loop must end within its time at exactly its target, calling its completion
// once; the transforms stay finite for moderate values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/core/in_quotes.h"
#include "platform/core/lookup_error.h"
#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"

using namespace lr;

namespace {

constexpr Ease kEases[] = {Ease::easeOutSine, Ease::easeOutExpo,   Ease::linear,
                           Ease::easeInBounce, Ease::easeOutBounce, Ease::easeOutElastic};
constexpr LoopType kLoops[] = {LoopType::none, LoopType::loop, LoopType::pingPong};

// Paths the "path" parameter can name: a curve, a single point and no point at all.
void addPaths(TweenEngine& engine) {
  engine.setPath("Arc", {{0, 0, 0}, {2, 3, 0}, {4, 0, 0}});
  engine.setPath("dot", {{1, 1, 0}});
  engine.setPath("none", {});
}

std::string_view nextWord(std::string_view& s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  const size_t end = s.find(' ');
  const std::string_view w = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view{} : s.substr(end + 1);
  return w;
}

bool readFloat(std::string_view w, float& out) {
  const std::string t(w);
  char* end = nullptr;
  out = std::strtof(t.c_str(), &end);  // takes "nan", "inf" and overflow (inf) too
  return !t.empty() && end == t.c_str() + t.size();
}

bool readLong(std::string_view w, long long& out) {
  const std::string t(w);
  char* end = nullptr;
  out = std::strtoll(t.c_str(), &end, 10);
  return !t.empty() && end == t.c_str() + t.size();
}

bool readParam(std::string_view line, TweenParam& p) {
  const std::string_view name = nextWord(line);
  const std::string_view type = nextWord(line);
  if (name.empty() || type.size() != 1) return false;
  p.name = std::string(name);
  float f[3];
  long long n[2];
  switch (type[0]) {
    case 'f':
      if (!readFloat(nextWord(line), f[0])) return false;
      p.value = f[0];
      return true;
    case 'i':
      if (!readLong(nextWord(line), n[0])) return false;
      p.value = static_cast<int>(n[0]);  // wraps: any int
      return true;
    case 'b':
      if (!readLong(nextWord(line), n[0])) return false;
      p.value = n[0] != 0;
      return true;
    case 's': p.value = std::string(line); return true;
    case 'v':
      for (float& c : f)
        if (!readFloat(nextWord(line), c)) return false;
      p.value = Vec3{f[0], f[1], f[2]};
      return true;
    case 'o':
      if (!readLong(nextWord(line), n[0]) || !readLong(nextWord(line), n[1])) return false;
      p.value = ObjectId{static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1])};
      return true;
    case 'e':
    case 'l': {
      if (!readLong(nextWord(line), n[0])) return false;
      const auto k = static_cast<size_t>(n[0] < 0 ? -(n[0] + 1) : n[0]);
      if (type[0] == 'e')
        p.value = kEases[k % std::size(kEases)];
      else
        p.value = kLoops[k % std::size(kLoops)];
      return true;
    }
    default: return false;
  }
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool knownEase(Ease e) {
  for (Ease k : kEases)
    if (k == e) return true;
  return false;
}

// Whether every number given is moderate, so that no overshoot of an ease can overflow.
bool moderate(const std::vector<TweenParam>& params) {
  for (const TweenParam& p : params) {
    if (const float* f = std::get_if<float>(&p.value); f && !(std::fabs(*f) < 1e4f)) return false;
    if (const int* i = std::get_if<int>(&p.value); i && std::abs(static_cast<long long>(*i)) >= 10000) return false;
    if (const Vec3* v = std::get_if<Vec3>(&p.value);
        v && !(std::fabs(v->x) < 1e4f && std::fabs(v->y) < 1e4f && std::fabs(v->z) < 1e4f))
      return false;
  }
  return true;
}

struct Outcome {
  bool built = false;
  TweenRequest request;
};

Outcome build(TweenKind kind, const std::vector<TweenParam>& params, const TweenEngine& engine) {
  Outcome o;
  try {
    o.request = buildTweenRequest(kind, params, engine);
    o.built = true;
  } catch (const TweenBuildError& e) {
    bool named = false;
    // Named as every message quotes a name: control bytes escaped, broken UTF-8 replaced.
    for (const TweenParam& p : params) named = named || e.message.starts_with("tween parameter " + inQuotes(p.name) + ": ");
    if (!named) fuzz::failCheck("a build error that names none of the parameters:", e.message);
  } catch (const LookupError& e) {
    if (e.kind() != "path") fuzz::failCheck("a lookup error that is not about a path:", e.what());
  }
  return o;
}

void checkValues(const TweenRequest& r, TweenKind kind, const TweenEngine& engine) {
  if (r.kind != kind) fuzz::failCheck("the request is of another kind");
  for (const std::optional<float>* a : {&r.x, &r.y, &r.z})
    if (*a && !std::isfinite(**a)) fuzz::failCheck("an axis target that is not finite");
  if (!std::isfinite(r.time) || r.time < 0) fuzz::failCheck("a time that is negative or not finite");
  if (!std::isfinite(r.delay) || r.delay < 0) fuzz::failCheck("a delay that is negative or not finite");
  if (r.speed && (!std::isfinite(*r.speed) || *r.speed <= 0)) fuzz::failCheck("a speed that is not above 0");
  if (!knownEase(r.ease)) fuzz::failCheck("an ease that is not one of the table");
  if (static_cast<int>(r.looptype) > 2) fuzz::failCheck("a loop type that is not one of the three");
  if (r.path && (kind != TweenKind::Move || static_cast<size_t>(r.path.index) > 2))
    fuzz::failCheck("a path on a request that cannot follow one");
  if (r.path) (void)engine.pathPoints(r.path);
}

// Starts the request on an object and runs it; a request that does not loop ends at its target.
void run(const TweenRequest& r, bool moderateValues) {
  ObjectTable objects;
  GameObject obj(nullptr, ObjectId{1, 1}, "fuzzed");
  objects.add(obj);
  TweenEngine engine{objects};
  addPaths(engine);
  obj.setLocalPosition({0.5f, -0.25f, 0});
  int completions = 0;
  engine.setCompletion([&](ObjectId, std::string_view method) {
    if (!r.oncomplete || method != *r.oncomplete) fuzz::failCheck("a completion with another method");
    ++completions;
  });
  engine.start(obj, r);

  const float dt = 1.0f / 60;
  const bool ends = r.looptype == LoopType::none && !r.speed && r.delay + r.time < 4;
  const int frames = ends ? static_cast<int>((r.delay + r.time) / dt) + 2 : 120;
  for (int f = 0; f < frames; ++f) {
    engine.update(dt);
    if (moderateValues && !(finite(obj.localPosition()) && finite(obj.localEulerAngles()) && finite(obj.localScale())))
      fuzz::failCheck("a transform that is no longer finite");
  }
  if (ends) {
    if (engine.running() != 0) fuzz::failCheck("a tween that does not loop is still running after its time");
    if (completions != (r.oncomplete ? 1 : 0)) fuzz::failCheck("a tween that does not loop completed more or less than once");
    const Vec3 at = r.kind == TweenKind::Scale ? obj.localScale() : obj.localPosition();
    if (r.kind != TweenKind::Rotate && !r.path) {
      if ((r.x && at.x != *r.x) || (r.y && at.y != *r.y) || (r.z && at.z != *r.z))
        fuzz::failCheck("a tween that ended off its target");
    }
    if (r.path) {
      const std::vector<Vec3>& pts = engine.pathPoints(r.path);
      if (!pts.empty() && at != pts.back()) fuzz::failCheck("a path tween that ended off the path's last point");
    }
  }
  engine.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = fuzz::splitOn({reinterpret_cast<const char*>(data), size}, '\n');
  if (lines.empty()) return 0;
  const TweenKind kind = lines[0] == "rotate" ? TweenKind::Rotate : lines[0] == "scale" ? TweenKind::Scale : TweenKind::Move;
  std::vector<TweenParam> params;
  for (size_t i = 1; i < lines.size() && params.size() < 64; ++i) {
    TweenParam p;
    if (readParam(lines[i], p)) params.push_back(std::move(p));
  }

  ObjectTable none;
  TweenEngine paths{none};
  addPaths(paths);
  const Outcome o = build(kind, params, paths);

  // Names in another case build the same request, or fail the same way.
  std::vector<TweenParam> upper = params;
  for (TweenParam& p : upper)
    for (char& c : p.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Outcome again = build(kind, upper, paths);
  if (again.built != o.built || (o.built && !(again.request == o.request)))
    fuzz::failCheck("the case of parameter names changed the request");

  if (!o.built) return 0;
  checkValues(o.request, kind, paths);
  run(o.request, moderate(params));
  return 0;
}
