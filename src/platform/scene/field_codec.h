// Reading scene-file values into component fields, and the builder for class tables.
// A class table sits beside its class:
//
//   const ClassInfo& s7::info() {
//     static const ClassInfo ci = ClassBuilder<s7>("s7")
//         .field("bg", &s7::bg).field("i", &s7::i)
//         .method("b1p", &s7::b1p).method("gonext", &s7::gonext)
//         .build();
//     return ci;
//   }
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/class_info.h"

namespace lr {

// Turns JSON scene values into typed component fields and gathers a class's name, factory, methods
// and fields into one ClassInfo. ClassBuilder::field ties a member pointer to the FieldCodec of
// the member's type at compile time, so a field type without a specialisation does not build. When
// the stored function later runs, it casts the Behaviour to the concrete class and passes the
// member to the codec, which assigns it or throws FieldError.
template <class T, class Enable = void>
struct FieldCodec;  // specialise for a new field type: `static constexpr const char* type` and `load`

template <>
struct FieldCodec<float> {
  static constexpr const char* type = "float";
  static void load(float& out, const nlohmann::json& j, FieldContext&) {
    if (!j.is_number()) throw FieldError{"expected a number"};
    const double v = j.get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // bound lies just under the largest float, so 1e39 throws here instead of overflowing in the
    // cast.
    if (!(v >= -3.4e38 && v <= 3.4e38)) throw FieldError{"number out of range"};
    out = static_cast<float>(v);
  }
};

template <>
struct FieldCodec<int> {
  static constexpr const char* type = "int";
  static void load(int& out, const nlohmann::json& j, FieldContext&) {
    // A number written with a fraction is refused even when whole: 3 passes, 3.0 does not.
    if (!j.is_number_integer()) throw FieldError{"expected an integer"};
    const auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw FieldError{"integer out of range"};
    out = static_cast<int>(v);
  }
};

template <>
struct FieldCodec<bool> {
  static constexpr const char* type = "bool";
  static void load(bool& out, const nlohmann::json& j, FieldContext&) {
    if (!j.is_boolean()) throw FieldError{"expected true or false"};
    out = j.get<bool>();
  }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* type = "string";
  static void load(std::string& out, const nlohmann::json& j, FieldContext&) {
    if (!j.is_string()) throw FieldError{"expected a string"};
    out = j.get<std::string>();
  }
};

template <>
struct FieldCodec<Vec2> {
  static constexpr const char* type = "vec2";
  static void load(Vec2& out, const nlohmann::json& j, FieldContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
      throw FieldError{"expected [x, y]"};
    out = {j[0].get<float>(), j[1].get<float>()};
  }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr const char* type = "vec3";
  static void load(Vec3& out, const nlohmann::json& j, FieldContext&) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      throw FieldError{"expected [x, y, z]"};
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }
};

template <>
struct FieldCodec<ObjectRef> {
  static constexpr const char* type = "object";
  static void load(ObjectRef& out, const nlohmann::json& j, FieldContext& ctx) {
    // Null clears the reference; within a list it gives an empty entry, so later items keep their
    // positions.
    if (j.is_null()) {
      out = {};
      return;
    }
    if (!j.is_string()) throw FieldError{"expected an object name"};
    out.id = ctx.resolveObject(j.get_ref<const std::string&>());
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  // Joined text cannot be a constexpr `type`, so it has its own member: "float[]" for a list of
  // floats. It is initialised at run time, so class tables must be built after static
  // initialisation.
  static inline const std::string typeName = std::string(FieldCodec<T>::type) + "[]";
  static constexpr const char* type = "list";
  static void load(std::vector<T>& out, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_array()) throw FieldError{std::string("expected a list of ") + FieldCodec<T>::type};
    // The scene's list replaces any defaults. If an item fails, the items before it stay in `out`.
    out.clear();
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Loading into a local also suits std::vector<bool>, whose elements cannot bind to a bool&.
      T v{};
      try {
        FieldCodec<T>::load(v, j[i], ctx);
      } catch (FieldError& e) {
        // Positions count from 0, and nested lists stack their prefixes: "item 2: item 0: expected
        // a number".
        throw FieldError{"item " + std::to_string(i) + ": " + e.message};
      }
      out.push_back(std::move(v));
    }
  }
};

template <class T>
std::string fieldTypeName() {
  // Picks the list codec's joined name where there is one, since its `type` says only "list".
  if constexpr (requires { FieldCodec<T>::typeName; })
    return FieldCodec<T>::typeName;
  else
    return FieldCodec<T>::type;
}

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) {
    info_.name = std::move(name);
    info_.create = [] { return std::make_unique<C>(); };
    // &C::update names Behaviour's own, empty update unless C or a base between overrides it.
    info_.perFrame = !std::is_same_v<decltype(&C::update), void (Behaviour::*)()>;
  }

  template <class M>
  ClassBuilder& field(std::string name, M C::*member) {
    info_.fields.push_back(FieldInfo{
        std::move(name), fieldTypeName<M>(),
        [member](Behaviour& b, const nlohmann::json& j, FieldContext& ctx) {
          // The cast is unchecked: `b` must really be a C, so use a table only on components of
          // its own class.
          FieldCodec<M>::load(static_cast<C&>(b).*member, j, ctx);
        }});
    return *this;
  }

  ClassBuilder& method(std::string name, void (C::*fn)()) {
    // Only `call` is set; the empty `call1` shows that the method takes no text. ClassInfo::method
    // returns the first match, so a second entry under the same name is never found.
    info_.methods.push_back(MethodInfo{std::move(name), [fn](Behaviour& b) { (static_cast<C&>(b).*fn)(); }, {}});
    return *this;
  }

  ClassBuilder& method(std::string name, void (C::*fn)(std::string_view)) {
    info_.methods.push_back(
        MethodInfo{std::move(name), {}, [fn](Behaviour& b, std::string_view a) { (static_cast<C&>(b).*fn)(a); }});
    return *this;
  }

  // Moves the table out, so call it once, last in the chain.
  ClassInfo build() { return std::move(info_); }

 private:
  ClassInfo info_;
};

}  // namespace lr
