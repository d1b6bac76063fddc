// The scene loader's own reading kit, shared by its source files and by nothing else: JSON
// value converters, places for messages (Where), checked JSON objects (Node), the
// descriptions of objects and components read from a file, and the Parser that reads a
// whole file into them. Its parts are defined in
//   scene_file.cpp         document structure: collections, materials, paths, camera, the object tree; loads
//   scene_file_parts.cpp   the built-in parts of an object
//   scene_file_fields.cpp  value converters, components and their fields
//   scene_file_checks.cpp  validation across the file: button wiring, component fields
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/in_quotes.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene_file.h"

namespace lr {

using nlohmann::json;

namespace scene_parse {

// GameObject's world transform follows at most this many parents.
inline constexpr int kMaxDepth = 64;

inline constexpr std::array<const char*, 3> kShapes{"rect", "roundrect", "ellipse"};
inline constexpr std::array<const char*, 3> kAligns{"left", "center", "right"};
inline constexpr std::array<const char*, 3> kFillMethods{"horizontal", "vertical", "radial"};

[[noreturn]] void failAt(const std::string& file, const std::string& where, const std::string& what);

// ---------------------------------------------------------------- values

// A value that does not fit its key; the caller adds where it is.
struct Bad {
  std::string what;
};

float toFloat(const json& v);
float toNonNegative(const json& v);
float toPositive(const json& v);
float toUnit(const json& v);
int toInt(const json& v);
int toCount(const json& v);
bool toBool(const json& v);
std::string toString(const json& v);
std::string_view toText(const json& v);
std::string toName(const json& v);
const json* toList(const json& v);
const json* toTable(const json& v);
bool allNumbers(const json& v);
Vec2 toVec2(const json& v);
Vec2 toSize(const json& v);
Vec3 toPoint(const json& v, float z);
Vec3 toPosition(const json& v);
Vec3 toRotation(const json& v);
Vec3 toScale(const json& v);
int hexDigit(char c);
Color toColor(const json& v);
std::string joined(std::span<const char* const> names);

inline constexpr const json* kNone = nullptr;

// A converter to the index of one of `names`.
inline auto choice(std::span<const char* const> names) {
  return [names](const json& v) -> size_t {
    if (v.is_string())
      for (size_t i = 0; i < names.size(); ++i)
        if (v.get_ref<const std::string&>() == names[i]) return i;
    throw Bad{"expected one of: " + joined(names)};
  };
}

// A converter of a list whose items `conv` converts.
template <class F>
auto listOf(F conv, size_t minItems = 0) {
  return [conv, minItems](const json& v) {
    using T = decltype(conv(v));
    if (!v.is_array()) throw Bad{"expected a list"};
    if (v.size() < minItems) throw Bad{"expected at least " + std::to_string(minItems) + " item(s)"};
    std::vector<T> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      try {
        out.push_back(conv(v[i]));
      } catch (const Bad& b) {
        throw Bad{"item " + std::to_string(i) + ": " + b.what};
      }
    }
    return out;
  };
}

// ---------------------------------------------------------------- places

struct ObjectDesc;

// Where a message points: "camera", "collection \"c\" sprite \"a\"", or a place in an object
// ("object \"root/lamp\" sprite"). An object's path holds all its ancestors' names, so it is
// built only when a message is written; made for every object it would cost the square of
// the depth in names.
class Where {
 public:
  Where(std::string text = {}) : rest_(std::move(text)) {}  // a plain place converts
  Where(const char* text) : rest_(text) {}
  // The object being read: the JSON item `node` (the `index`th of its list) under `parent`.
  static Where object(const std::vector<ObjectDesc>& tree, int parent, const json& node, size_t index) {
    Where w;
    w.tree_ = &tree;
    w.parent_ = parent;
    w.node_ = &node;
    w.index_ = index;
    return w;
  }
  // An object already read, by its place in `tree`.
  static Where object(const std::vector<ObjectDesc>& tree, size_t self) {
    Where w;
    w.tree_ = &tree;
    w.parent_ = static_cast<int>(self);
    return w;
  }
  Where operator+(std::string_view more) const {
    Where w = *this;
    w.rest_ += more;
    return w;
  }
  bool empty() const { return !tree_ && rest_.empty(); }
  std::string str() const;

 private:
  const std::vector<ObjectDesc>* tree_ = nullptr;
  int parent_ = -1;
  const json* node_ = nullptr;  // none: the place is tree_[parent_] itself
  size_t index_ = 0;
  std::string rest_;
};

// ---------------------------------------------------------------- nodes

// One JSON object of the file with its allowed keys; reads typed values and turns any
// misfit into a SceneError naming the file, `where` and the key.
class Node {
 public:
  Node(const std::string& file, const json& j, Where where, std::initializer_list<const char*> keys)
      : file_(file), j_(j), where_(std::move(where)) {
    if (!j.is_object()) fail("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known)
        fail("unknown key " + inQuotes(it.key()) + " (expected one of: " +
             joined(std::span<const char* const>(keys.begin(), keys.size())) + ")");
    }
  }

  const json* find(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }

  template <class T, class F>
  T get(const char* key, T fallback, F conv) const {
    const json* v = find(key);
    return v ? convert(key, *v, conv) : fallback;
  }
  template <class F>
  auto need(const char* key, F conv) const {
    const json* v = find(key);
    if (!v) fail(key, "missing");
    return convert(key, *v, conv);
  }
  template <class F>
  auto convert(const std::string& key, const json& v, F conv) const {
    try {
      return conv(v);
    } catch (const Bad& b) {
      fail(key, b.what);
    }
  }

  [[noreturn]] void fail(const std::string& what) const { failAt(file_, where_.str(), what); }
  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    failAt(file_, (where_.empty() ? "" : where_.str() + " ") + "field " + inQuotes(key), what);
  }

 private:
  const std::string& file_;
  const json& j_;
  Where where_;
};

// An item of a list in messages: its name when it has one, else its index.
std::string label(const json& j, const char* nameKey, size_t index);
// The same, its name in quotes: `sprite "next"`, `component [0]`.
std::string itemLabel(const json& j, const char* nameKey, size_t index);
std::string readFile(const std::string& path);
json parseJson(const std::string& path, const std::string& text);

// Object names of one scene: the first object of a name in scene order.
class NameResolver final : public FieldContext {
 public:
  // `name` outlives the resolver (it is in the parsed document).
  void add(std::string_view name, ObjectId id) { ids_.emplace(name, id); }
  ObjectId resolveObject(std::string_view name) override {
    auto it = ids_.find(name);
    if (it == ids_.end()) throw FieldError{"no object named " + inQuotes(name)};
    return it->second;
  }

 private:
  std::map<std::string_view, ObjectId, std::less<>> ids_;
};

struct ComponentDesc {
  const ClassInfo* info = nullptr;
  Where where;
  std::vector<std::pair<const FieldInfo*, const json*>> fields;
};

// An object as its file describes it; its parts are made here and handed over on load.
struct ObjectDesc : Parts {
  std::string_view name;  // in the parsed document
  int parent = -1;
  std::string tag = "Untagged";
  bool active = true;
  bool persistent = false;
  Vec3 position{};
  Vec3 rotation{};
  Vec3 scale{1, 1, 1};
  std::optional<std::string> tapTarget, buttonTarget;  // none = the object itself
  std::vector<ComponentDesc> components;
};

}  // namespace scene_parse

using namespace scene_parse;  // this header is the loader's own

// ---------------------------------------------------------------- parser

// Reads a whole scene file into `scene` and `objects` (scene order: depth first, parents
// before children) and checks everything that can be checked without a runtime.
struct SceneLoader::Parser {
  const std::string& file;
  const ClassRegistry& classes;
  json doc;
  LoadedScene scene;
  std::vector<ObjectDesc> objects;
  std::map<std::string_view, size_t, std::less<>> firstByName;  // names in `doc`
  // Each names its own; collections and materials never move once made.
  std::unordered_map<std::string_view, const SpriteCollection*> collectionsByName;
  std::unordered_map<std::string_view, Material*> materialsByName;

  Parser(const std::string& path, const ClassRegistry& registry) : file(path), classes(registry) {}

  // Document structure (scene_file.cpp).
  void run();
  void parseCollections(const json& all);
  void parseMaterials(const json& all);
  void parsePaths(const Node& top, const json& all);
  void parseCamera(const json& j);
  void parseObjects(const json& list, int parent, int depth);
  void parseObject(const json& j, int parent, size_t index, int depth);

  // Built-in parts (scene_file_parts.cpp).
  const SpriteCollection& needCollection(const Node& n) const;
  static int needSprite(const Node& n, const SpriteCollection& c);
  static void parseClick(const Node& b, ClickBinding& click);
  std::unique_ptr<SpriteRenderer> parseSprite(const json& j, const Where& where) const;
  std::unique_ptr<UiImage> parseImage(const json& j, const Where& where) const;
  std::unique_ptr<TextMesh> parseText(const json& j, const Where& where) const;
  std::unique_ptr<AudioSource> parseAudio(const json& j, const Where& where) const;
  std::unique_ptr<ParticleSystem> parseParticles(const json& j, const Where& where) const;
  std::unique_ptr<SpriteAnimator> parseAnimator(const json& j, const Where& where,
                                                const SpriteRenderer* sprite) const;
  static void fitCollider(BoxCollider& c, const ObjectDesc& d);
  std::unique_ptr<BoxCollider> parseCollider(const json& j, const Where& where, const ObjectDesc& d) const;

  // Components and their fields (scene_file_fields.cpp).
  ComponentDesc parseComponent(const json& j, const Where& objectWhere, size_t index) const;
  void loadFields(Behaviour& b, const ComponentDesc& c, FieldContext& names) const;

  // Validation across the file (scene_file_checks.cpp).
  void checkWiring() const;
  void checkCall(const Where& where, size_t self, const std::optional<std::string>& target,
                 const std::string& method, bool withArgument) const;
  void checkComponents() const;
};

}  // namespace lr
