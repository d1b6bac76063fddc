// Ease and loop names, and TweenRequest built from named parameters.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/in_quotes.h"
#include "platform/tween/ease_eval.h"
#include "platform/tween/no_case.h"
#include "platform/tween/tween_engine.h"

namespace lr {

namespace {

// Turns a list of loosely typed name and value pairs into a checked TweenRequest, and converts
// eases to and from text. The builder walks the list once, picks a field by lowercased name, and
// passes the value through a small converter that either returns the field's type or throws.
// Errors raised here go through one function, so each message carries the parameter's name as the
// caller spelled it. Nothing is kept between calls; the engine is consulted only to resolve a path
// name.
constexpr Ease kEases[] = {Ease::easeOutSine, Ease::easeOutExpo,   Ease::linear,
                           Ease::easeInBounce, Ease::easeOutBounce, Ease::easeOutElastic};

std::string lower(std::string_view s) {
  std::string r(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 may hold.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

const char* typeName(const TweenValue& v) {
  // Must stay in the order of TweenValue's alternatives, since index() picks the entry: an int has
  // index 1 and reads "an integer".
  static constexpr const char* kNames[] = {"a float", "an integer", "a boolean", "a string",
                                           "a vector", "an object",  "an ease",   "a loop type"};
  return kNames[v.index()];
}

[[noreturn]] void fail(const TweenParam& p, const std::string& what) {
  throw TweenBuildError{"tween parameter " + inQuotes(p.name) + ": " + what};
}

[[noreturn]] void wrongType(const TweenParam& p, const char* expected) {
  fail(p, std::string("expected ") + expected + ", got " + typeName(p.value));
}

float number(const TweenParam& p) {
  float f = 0;
  if (const float* v = std::get_if<float>(&p.value)) {
    f = *v;
  } else if (const int* i = std::get_if<int>(&p.value)) {
    f = static_cast<float>(*i);
  } else {
    wrongType(p, "a number");
  }
  // Rejecting NaN here lets callers use plain comparisons: NaN < 0 and NaN <= 0 are both false, so
  // their range checks would let it through.
  if (!std::isfinite(f)) fail(p, "not a finite number");
  return f;
}

float nonNegative(const TweenParam& p) {
  const float f = number(p);
  if (f < 0) fail(p, "must not be negative");
  return f;
}

Ease ease(const TweenParam& p) {
  if (const Ease* e = std::get_if<Ease>(&p.value)) return *e;
  if (const std::string* s = std::get_if<std::string>(&p.value)) {
    if (auto e = easeFromName(*s)) return *e;
    fail(p, "unknown ease " + inQuotes(*s));
  }
  if (const int* i = std::get_if<int>(&p.value)) {
    // Ease numbers have gaps, so the number is searched for instead of cast: 21 gives linear, 22
    // fails.
    for (Ease e : kEases)
      if (static_cast<int>(e) == *i) return e;
    fail(p, "unknown ease number " + std::to_string(*i));
  }
  wrongType(p, "an ease");
}

LoopType loopType(const TweenParam& p) {
  if (const LoopType* l = std::get_if<LoopType>(&p.value)) return *l;
  if (const std::string* s = std::get_if<std::string>(&p.value)) {
    if (equalsNoCase(*s, "none")) return LoopType::none;
    if (equalsNoCase(*s, "loop")) return LoopType::loop;
    if (equalsNoCase(*s, "pingpong")) return LoopType::pingPong;
    fail(p, "unknown loop type " + inQuotes(*s));
  }
  if (const int* i = std::get_if<int>(&p.value)) {
    // Loop numbers run from 0 to 2 without gaps, so a range check is enough before the cast.
    if (*i >= 0 && *i <= 2) return static_cast<LoopType>(*i);
    fail(p, "unknown loop type number " + std::to_string(*i));
  }
  wrongType(p, "a loop type");
}

// Matches the held type exactly, with no conversion: an int 1 is refused where a bool is expected.
// The reference points into the parameter and lives no longer than it.
template <class T>
const T& as(const TweenParam& p, const char* expected) {
  if (const T* v = std::get_if<T>(&p.value)) return *v;
  wrongType(p, expected);
}

}  // namespace

float evaluateEase(Ease e, float t) { return ease_detail::evaluate(e, std::clamp(t, 0.0f, 1.0f)); }

const char* easeName(Ease e) {
  switch (e) {
    case Ease::easeOutSine: return "easeOutSine";
    case Ease::easeOutExpo: return "easeOutExpo";
    case Ease::linear: return "linear";
    case Ease::easeInBounce: return "easeInBounce";
    case Ease::easeOutBounce: return "easeOutBounce";
    case Ease::easeOutElastic: return "easeOutElastic";
  }
  return "?";
}

std::optional<Ease> easeFromName(std::string_view name) {
  // An ease missing from kEases is unknown here and by number, even if easeName can name it.
  for (Ease e : kEases)
    if (equalsNoCase(name, easeName(e))) return e;
  return std::nullopt;
}

const char* tweenKindName(TweenKind k) {
  switch (k) {
    case TweenKind::Move: return "move";
    case TweenKind::Rotate: return "rotate";
    case TweenKind::Scale: return "scale";
  }
  return "?";
}

TweenRequest buildTweenRequest(TweenKind kind, const std::vector<TweenParam>& params, const TweenEngine& engine) {
  TweenRequest r{.kind = kind};
  // Later parameters overwrite earlier ones, so order matters: position (1, 2, 3) then x 5 gives
  // (5, 2, 3), while the reverse gives (1, 2, 3).
  for (const TweenParam& p : params) {
    const std::string n = lower(p.name);
    if (n == "x") {
      r.x = number(p);
    } else if (n == "y") {
      r.y = number(p);
    } else if (n == "z") {
      r.z = number(p);
    } else if (n == "position") {
      if (kind != TweenKind::Move) fail(p, "only a move takes a whole position");
      const Vec3& v = as<Vec3>(p, "a vector");
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) fail(p, "not a finite vector");
      r.x = v.x;
      r.y = v.y;
      r.z = v.z;
    } else if (n == "path") {
      if (kind != TweenKind::Move) fail(p, "only a move follows a path");
      // An unknown path leaves as a LookupError, not a TweenBuildError, so callers must expect
      // both.
      r.path = engine.path(as<std::string>(p, "a path name"));
    } else if (n == "time") {
      r.time = nonNegative(p);
    } else if (n == "speed") {
      const float s = number(p);
      // Zero is refused too, because the speed later divides the distance to give the duration.
      if (s <= 0) fail(p, "must be above 0");
      r.speed = s;
    } else if (n == "delay") {
      r.delay = nonNegative(p);
    } else if (n == "easetype") {
      r.ease = ease(p);
    } else if (n == "looptype") {
      r.looptype = loopType(p);
    } else if (n == "islocal") {
      r.islocal = as<bool>(p, "a boolean");
    } else if (n == "oncomplete") {
      // An empty string still sets the optional, so it stays distinct from a request with no
      // completion.
      r.oncomplete = as<std::string>(p, "a method name");
    } else if (n == "oncompletetarget") {
      r.oncompletetarget = as<ObjectId>(p, "an object");
    } else {
      fail(p, "unknown parameter");
    }
  }
  return r;
}

}  // namespace lr
