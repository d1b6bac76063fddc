// Scene files: the JSON value converters every key goes through (numbers, names, points,
// colours, lists), labels of list items, and components: their class and fields as read,
// and the loading of the fields into a component.
#include "platform/scene/scene_parse.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace lr {

namespace scene_parse {

// Reads the number as a double first so that the range can be tested before narrowing. 1e39 is a
// valid double but above FLT_MAX (about 3.4e38), and casting it to float would be undefined
// behaviour.
float toFloat(const json& v) {
  if (!v.is_number()) throw Bad{"expected a number"};
  const double d = v.get<double>();
  // Written as a negated <= so that a NaN, which fails every ordered comparison, is refused as
  // well.
  if (!(std::fabs(d) <= FLT_MAX)) throw Bad{"number out of range"};
  return static_cast<float>(d);
}

float toNonNegative(const json& v) {
  const float f = toFloat(v);
  if (f < 0) throw Bad{"must not be negative"};
  return f;
}

// The test runs on the narrowed float, so 1e-60, positive as a double but 0 as a float, is refused
// too.
float toPositive(const json& v) {
  const float f = toFloat(v);
  if (!(f > 0)) throw Bad{"must be greater than 0"};
  return f;
}

float toUnit(const json& v) {
  const float f = toFloat(v);
  if (f < 0 || f > 1) throw Bad{"must be between 0 and 1"};
  return f;
}

// Goes by how the JSON number is stored: 2 is an integer, while 2.0 is a floating-point value and
// is refused.
int toInt(const json& v) {
  if (!v.is_number_integer()) throw Bad{"expected an integer"};
  // Non-negative integers are parsed as unsigned and must be tested as such: 18446744073709551615
  // read as int64_t would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT_MAX)) throw Bad{"integer out of range"};
    return static_cast<int>(u);
  }
  const auto i = v.get<int64_t>();
  if (i < INT_MIN || i > INT_MAX) throw Bad{"integer out of range"};
  return static_cast<int>(i);
}

int toCount(const json& v) {
  const int i = toInt(v);
  if (i < 0) throw Bad{"must not be negative"};
  return i;
}

bool toBool(const json& v) {
  if (!v.is_boolean()) throw Bad{"expected true or false"};
  return v.get<bool>();
}

std::string toString(const json& v) {
  if (!v.is_string()) throw Bad{"expected a string"};
  return v.get<std::string>();
}

// A text of the document itself, not a copy (names kept once).
std::string_view toText(const json& v) {
  if (!v.is_string()) throw Bad{"expected a string"};
  // get_ref gives the string inside the document; get would make a temporary and leave the view
  // dangling. The view holds as long as that JSON value lives unchanged.
  return v.get_ref<const std::string&>();
}

std::string toName(const json& v) {
  std::string s = toString(v);
  if (s.empty()) throw Bad{"must not be empty"};
  return s;
}

// Returns the value's own address instead of a copy, so that Node::get with kNone as fallback can
// tell an absent key (null) from an empty list. toTable does the same for objects.
const json* toList(const json& v) {
  if (!v.is_array()) throw Bad{"expected a list"};
  return &v;
}

const json* toTable(const json& v) {
  if (!v.is_object()) throw Bad{"expected an object"};
  return &v;
}

// True for an empty list too, so callers test the size themselves. They call this before toFloat
// so that a wrong item is reported with the whole expected shape, not just "expected a number".
bool allNumbers(const json& v) {
  for (const json& e : v)
    if (!e.is_number()) return false;
  return true;
}

Vec2 toVec2(const json& v) {
  if (!v.is_array() || v.size() != 2 || !allNumbers(v)) throw Bad{"expected [x, y]"};
  return {toFloat(v[0]), toFloat(v[1])};
}

Vec2 toSize(const json& v) {
  const Vec2 s = toVec2(v);
  if (s.x < 0 || s.y < 0) throw Bad{"a size must not be negative"};
  return s;
}

// [x, y] or [x, y, z]; a missing z is `z`.
Vec3 toPoint(const json& v, float z) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3 || !allNumbers(v)) throw Bad{"expected [x, y] or [x, y, z]"};
  return {toFloat(v[0]), toFloat(v[1]), v.size() == 3 ? toFloat(v[2]) : z};
}

Vec3 toPosition(const json& v) { return toPoint(v, 0); }

// A single number turns about z: 90 gives {0, 0, 90}. Unlike toPoint, a list of two is refused, as
// there is no default for a missing angle.
Vec3 toRotation(const json& v) {
  if (v.is_number()) return {0, 0, toFloat(v)};
  if (!v.is_array() || v.size() != 3 || !allNumbers(v)) throw Bad{"expected z degrees or [x, y, z]"};
  return {toFloat(v[0]), toFloat(v[1]), toFloat(v[2])};
}

// One number scales all three axes, so 2 gives {2, 2, 2}. A missing z becomes 1 here, not the 0 of
// toPosition, so [2, 3] gives {2, 3, 1} and leaves depth unscaled.
Vec3 toScale(const json& v) {
  if (v.is_number()) {
    const float s = toFloat(v);
    return {s, s, s};
  }
  return toPoint(v, 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both forms end as channels from 0 to 1 with alpha 1 unless given: "#ff8000" gives 255/255,
// 128/255 and 0/255, that is 1, about 0.502 and 0.
Color toColor(const json& v) {
  const Bad bad{R"(expected "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a])"};
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // Only 7 or 9 characters pass, so the digits after the # come in whole pairs and s[i + 1]
    // below stays inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw bad;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) throw bad;
      ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  if (!v.is_array() || v.size() < 3 || v.size() > 4 || !allNumbers(v)) throw bad;
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    ch[i] = toFloat(v[i]);
    if (ch[i] < 0 || ch[i] > 1) throw Bad{"colour channels must be between 0 and 1"};
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

std::string joined(std::span<const char* const> names) {
  std::string s;
  for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

// An item of a list in messages: its name when it has one, else its index.
std::string label(const json& j, const char* nameKey, size_t index) {
  if (j.is_object()) {
    auto it = j.find(nameKey);
    // A name of the wrong type falls through to the index, because labels are also made for items
    // that have not been checked yet.
    if (it != j.end() && it->is_string()) return it->get<std::string>();
  }
  return "[" + std::to_string(index) + "]";
}

// The same, its name in quotes: `sprite "next"`, `component [0]`.
std::string itemLabel(const json& j, const char* nameKey, size_t index) {
  const std::string l = label(j, nameKey, index);
  // Repeats the tests of label so that a real name is quoted and an index is not. contains must
  // come before j[nameKey], since reading an absent key of a const object is undefined.
  return j.is_object() && j.contains(nameKey) && j[nameKey].is_string() ? inQuotes(l) : l;
}

}  // namespace scene_parse

// ---------------------------------------------------------------- components

ComponentDesc SceneLoader::Parser::parseComponent(const json& j, const Where& objectWhere, size_t index) const {
  // Only the class and the field names are checked here; the values stay as pointers into the
  // document until loadFields converts them, so the document must outlive the description.
  ComponentDesc c;
  c.where = objectWhere + " component " + itemLabel(j, "class", index);
  const Node n(file, j, c.where, {"class", "fields"});
  const std::string cls = n.need("class", toName);
  c.info = classes.find(cls);
  if (!c.info) n.fail("unknown class");
  if (const json* fields = n.get("fields", kNone, toTable))
    for (auto it = fields->begin(); it != fields->end(); ++it) {
      const FieldInfo* f = c.info->field(it.key());
      if (!f) n.fail(it.key(), "class " + inQuotes(cls) + " has no such field");
      c.fields.emplace_back(f, &*it);
    }
  return c;
}

// Fills in the fields in the JSON object's iteration order, which is by key name and not by place
// in the file. A failure leaves the earlier fields set on the component.
void SceneLoader::Parser::loadFields(Behaviour& b, const ComponentDesc& c, FieldContext& names) const {
  for (const auto& [f, value] : c.fields) {
    try {
      f->load(b, *value, names);
    } catch (const FieldError& e) {
      // FieldError carries its text in message, hence its own handler; the one below takes
      // standard exceptions, such as the JSON library's type errors. Both end as a SceneError
      // naming the component and field.
      failAt(file, c.where.str() + " field " + inQuotes(f->name), e.message);
    } catch (const std::exception& e) {
      failAt(file, c.where.str() + " field " + inQuotes(f->name), e.what());
    }
  }
}

}  // namespace lr
