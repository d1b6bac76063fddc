#include "platform/scene/scene_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/local_file.h"
#include "platform/core/in_quotes.h"
#include "platform/scene/behaviour.h"

namespace lr {

using nlohmann::json;

namespace {

// GameObject's world transform follows at most this many parents.
constexpr int kMaxDepth = 64;

constexpr std::array<const char*, 3> kShapes{"rect", "roundrect", "ellipse"};
constexpr std::array<const char*, 3> kAligns{"left", "center", "right"};
constexpr std::array<const char*, 3> kFillMethods{"horizontal", "vertical", "radial"};

[[noreturn]] void failAt(const std::string& file, const std::string& where, const std::string& what) {
  throw SceneError{file + ": " + (where.empty() ? "" : where + ": ") + what};
}

// ---------------------------------------------------------------- values

// A value that does not fit its key; the caller adds where it is.
struct Bad {
  std::string what;
};

float toFloat(const json& v) {
  if (!v.is_number()) throw Bad{"expected a number"};
  const double d = v.get<double>();
  if (!(std::fabs(d) <= FLT_MAX)) throw Bad{"number out of range"};
  return static_cast<float>(d);
}

float toNonNegative(const json& v) {
  const float f = toFloat(v);
  if (f < 0) throw Bad{"must not be negative"};
  return f;
}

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

int toInt(const json& v) {
  if (!v.is_number_integer()) throw Bad{"expected an integer"};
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
  return v.get_ref<const std::string&>();
}

std::string toName(const json& v) {
  std::string s = toString(v);
  if (s.empty()) throw Bad{"must not be empty"};
  return s;
}

constexpr const json* kNone = nullptr;

const json* toList(const json& v) {
  if (!v.is_array()) throw Bad{"expected a list"};
  return &v;
}

const json* toTable(const json& v) {
  if (!v.is_object()) throw Bad{"expected an object"};
  return &v;
}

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

Vec3 toRotation(const json& v) {
  if (v.is_number()) return {0, 0, toFloat(v)};
  if (!v.is_array() || v.size() != 3 || !allNumbers(v)) throw Bad{"expected z degrees or [x, y, z]"};
  return {toFloat(v[0]), toFloat(v[1]), toFloat(v[2])};
}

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

Color toColor(const json& v) {
  const Bad bad{R"(expected "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a])"};
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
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

// A converter to the index of one of `names`.
auto choice(std::span<const char* const> names) {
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
std::string label(const json& j, const char* nameKey, size_t index) {
  if (j.is_object()) {
    auto it = j.find(nameKey);
    if (it != j.end() && it->is_string()) return it->get<std::string>();
  }
  return "[" + std::to_string(index) + "]";
}

// The same, its name in quotes: `sprite "next"`, `component [0]`.
std::string itemLabel(const json& j, const char* nameKey, size_t index) {
  const std::string l = label(j, nameKey, index);
  return j.is_object() && j.contains(nameKey) && j[nameKey].is_string() ? inQuotes(l) : l;
}

std::string readFile(const std::string& path) {
  FileRead file = readLocalFile(path, kSceneFile);
  if (!file) throw SceneError{file.error};
  return std::move(file.bytes);
}

json parseJson(const std::string& path, const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // e.byte counts the bytes read up to and including the one that failed (1 past the
    // end when the text ended too soon).
    const size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    std::string what = e.what();
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
    // The text read last may hold the broken bytes; keep the message valid UTF-8.
    for (char& ch : what)
      if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    throw SceneError{path + ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": " + what};
  } catch (const json::exception& e) {
    failAt(path, "", e.what());
  }
}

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

std::string Where::str() const {
  if (!tree_) return rest_;
  std::string own;
  std::vector<std::string_view> up;  // this object's name, then its ancestors' to the root
  if (node_) up.push_back(own = label(*node_, "name", index_));
  for (int p = parent_; p >= 0; p = (*tree_)[static_cast<size_t>(p)].parent)
    up.push_back((*tree_)[static_cast<size_t>(p)].name);
  std::string path;
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += *it;
  }
  return "object " + inQuotes(path) + rest_;
}

}  // namespace

// ---------------------------------------------------------------- LoadedScene

const SpriteCollection* LoadedScene::collection(std::string_view collectionName) const {
  for (const auto& c : collections)
    if (c->name == collectionName) return c.get();
  return nullptr;
}

Material* LoadedScene::material(std::string_view materialName) const {
  for (const auto& m : materials)
    if (m->name == materialName) return m.get();
  return nullptr;
}

std::vector<std::string> LoadedScene::pictures() const {
  std::vector<std::string> out;
  for (const auto& c : collections)
    for (const SpriteDef& d : c->sprites)
      if (!d.image.empty()) out.push_back(d.image);
  for (const auto& m : materials)
    if (!m->texture.empty()) out.push_back(m->texture);
  return out;
}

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

  void run() {
    doc = parseJson(file, readFile(file));
    const Node top(file, doc, "", {"name", "collections", "materials", "paths", "camera", "objects"});
    scene.file = file;
    scene.name = top.need("name", toName);
    if (const json* c = top.get("collections", kNone, toTable)) parseCollections(*c);
    if (const json* m = top.get("materials", kNone, toTable)) parseMaterials(*m);
    if (const json* p = top.get("paths", kNone, toTable)) parsePaths(top, *p);
    if (const json* c = top.find("camera")) parseCamera(*c);
    parseObjects(*top.need("objects", toList), -1, 1);
    checkWiring();
    checkComponents();
  }

  void parseCollections(const json& all) {
    for (const auto& [name, list] : all.items()) {
      const std::string where = "collection " + inQuotes(name);
      if (!list.is_array()) failAt(file, where, "expected a list of sprites");
      auto c = std::make_unique<SpriteCollection>();
      c->name = name;
      std::unordered_set<std::string_view> names;  // in `doc`
      names.reserve(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        const Node n(file, list[i], where + " sprite " + itemLabel(list[i], "name", i),
                     {"name", "size", "pivot", "image", "color", "shape"});
        SpriteDef s;
        const std::string_view spriteName = n.need("name", toText);
        if (spriteName.empty()) n.fail("name", "must not be empty");
        if (!names.insert(spriteName).second) n.fail("name", "two sprites named " + inQuotes(spriteName));
        s.name = spriteName;
        s.size = n.get("size", s.size, toVec2);
        s.pivot = n.get("pivot", s.pivot, toVec2);
        s.image = n.get("image", s.image, toString);
        s.color = n.get("color", s.color, toColor);
        if (const json* v = n.find("shape")) s.shape = static_cast<SpriteShape>(n.convert("shape", *v, choice(kShapes)));
        c->sprites.push_back(std::move(s));
      }
      c->indexNames();
      collectionsByName.emplace(c->name, c.get());
      scene.collections.push_back(std::move(c));
    }
  }

  void parseMaterials(const json& all) {
    for (const auto& [name, j] : all.items()) {
      const Node n(file, j, "material " + inQuotes(name), {"texture", "offset", "tiling"});
      auto m = std::make_unique<Material>();
      m->name = name;
      m->texture = n.get("texture", m->texture, toString);
      m->offset = n.get("offset", m->offset, toVec2);
      m->tiling = n.get("tiling", m->tiling, toVec2);
      materialsByName.emplace(m->name, m.get());
      scene.materials.push_back(std::move(m));
    }
  }

  void parsePaths(const Node& top, const json& all) {
    // The tween engine finds paths without regard to case.
    std::unordered_map<std::string, size_t> byLowerName;
    for (const auto& [name, j] : all.items()) {
      std::string lower = name;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (auto [it, fresh] = byLowerName.emplace(std::move(lower), scene.paths.size()); !fresh)
        top.fail("paths", "paths " + inQuotes(scene.paths[it->second].name) + " and " + inQuotes(name) +
                              " differ only in case");
      NamedPath p{name, {}};
      try {
        p.points = listOf(toPosition, 2)(j);
      } catch (const Bad& b) {
        failAt(file, "path " + inQuotes(name), b.what);
      }
      scene.paths.push_back(std::move(p));
    }
  }

  void parseCamera(const json& j) {
    const Node n(file, j, "camera", {"center", "halfHeight"});
    scene.camera.center = n.get("center", scene.camera.center, toVec2);
    scene.camera.halfHeight = n.get("halfHeight", scene.camera.halfHeight, toPositive);
  }

  void parseObjects(const json& list, int parent, int depth) {
    for (size_t i = 0; i < list.size(); ++i) parseObject(list[i], parent, i, depth);
  }

  void parseObject(const json& j, int parent, size_t index, int depth) {
    ObjectDesc d;
    d.parent = parent;
    const Where where = Where::object(objects, parent, j, index);
    const Node n(file, j, where,
                 {"name", "tag", "active", "position", "rotation", "scale", "sprite", "collider", "audio",
                  "particles", "animator", "tapButton", "image", "button", "text", "material", "persistent",
                  "components", "children"});
    if (depth > kMaxDepth) n.fail("objects are nested deeper than " + std::to_string(kMaxDepth) + " levels");
    d.name = n.need("name", toText);
    d.tag = n.get("tag", d.tag, toString);
    d.active = n.get("active", d.active, toBool);
    d.persistent = n.get("persistent", d.persistent, toBool);
    if (d.persistent && parent >= 0) n.fail("persistent", "only root objects can be persistent");
    d.position = n.get("position", d.position, toPosition);
    d.rotation = n.get("rotation", d.rotation, toRotation);
    d.scale = n.get("scale", d.scale, toScale);

    if (const json* v = n.find("sprite")) d.sprite = parseSprite(*v, where + " sprite");
    if (const json* v = n.find("image")) d.image = parseImage(*v, where + " image");
    if (const json* v = n.find("text")) d.text = parseText(*v, where + " text");
    if (const json* v = n.find("audio")) d.audio = parseAudio(*v, where + " audio");
    if (const json* v = n.find("particles")) d.particles = parseParticles(*v, where + " particles");
    if (const json* v = n.find("animator")) d.animator = parseAnimator(*v, where + " animator", d.sprite.get());
    if (const json* v = n.find("tapButton")) {
      const Node b(file, *v, where + " tapButton", {"target", "method", "argument", "enabled"});
      d.tapButton = std::make_unique<TapButton>();
      d.tapButton->method = b.need("method", toName);
      d.tapButton->hasArgument = b.find("argument") != nullptr;
      d.tapButton->argument = b.get("argument", std::string(), toString);
      d.tapButton->enabled_ = b.get("enabled", d.tapButton->enabled_, toBool);
      if (b.find("target")) d.tapTarget = b.need("target", toString);
    }
    if (const json* v = n.find("button")) {
      const Node b(file, *v, where + " button", {"target", "method", "argument", "interactable"});
      d.button = std::make_unique<UiButton>();
      d.button->method = b.need("method", toName);
      d.button->hasArgument = b.find("argument") != nullptr;
      d.button->argument = b.get("argument", std::string(), toString);
      d.button->interactable_ = b.get("interactable", d.button->interactable_, toBool);
      if (b.find("target")) d.buttonTarget = b.need("target", toString);
    }
    if (const json* v = n.find("collider")) {
      d.collider = parseCollider(*v, where + " collider", d);
    } else if (d.tapButton || d.button) {
      d.collider = std::make_unique<BoxCollider>();
      fitCollider(*d.collider, d);
    }
    if (const json* v = n.find("material")) {
      const std::string name = n.convert("material", *v, toName);
      auto it = materialsByName.find(name);
      if (it == materialsByName.end()) n.fail("material", "no material named " + inQuotes(name));
      d.material = it->second;
    }
    if (const json* list = n.get("components", kNone, toList))
      for (size_t i = 0; i < list->size(); ++i) d.components.push_back(parseComponent((*list)[i], where, i));

    const size_t me = objects.size();
    firstByName.emplace(d.name, me);
    objects.push_back(std::move(d));
    if (const json* children = n.get("children", kNone, toList))
      parseObjects(*children, static_cast<int>(me), depth + 1);
  }

  // Looks up collection and sprite by name; the messages name what is missing.
  const SpriteCollection& needCollection(const Node& n) const {
    const std::string name = n.need("collection", toName);
    auto it = collectionsByName.find(name);
    if (it == collectionsByName.end()) n.fail("collection", "no collection named " + inQuotes(name));
    return *it->second;
  }
  static int needSprite(const Node& n, const SpriteCollection& c) {
    const std::string name = n.need("sprite", toName);
    const int id = c.find(name);
    if (id < 0) n.fail("sprite", "no sprite named " + inQuotes(name) + " in collection " + inQuotes(c.name));
    return id;
  }

  std::unique_ptr<SpriteRenderer> parseSprite(const json& j, const Where& where) const {
    const Node n(file, j, where, {"collection", "sprite", "color", "order", "flipX", "enabled"});
    auto s = std::make_unique<SpriteRenderer>();
    s->collection = &needCollection(n);
    s->spriteId = needSprite(n, *s->collection);
    s->color = n.get("color", s->color, toColor);
    s->sortingOrder = n.get("order", s->sortingOrder, toInt);
    s->flipX = n.get("flipX", s->flipX, toBool);
    s->enabled = n.get("enabled", s->enabled, toBool);
    return s;
  }

  std::unique_ptr<UiImage> parseImage(const json& j, const Where& where) const {
    const Node n(file, j, where, {"collection", "sprite", "color", "enabled", "fill", "fillMethod", "order", "size"});
    auto im = std::make_unique<UiImage>();
    if (n.find("collection") || n.find("sprite")) {
      im->collection = &needCollection(n);
      im->spriteId = needSprite(n, *im->collection);
    }
    im->color = n.get("color", im->color, toColor);
    im->enabled_ = n.get("enabled", im->enabled_, toBool);
    im->fill_ = n.get("fill", im->fill_, toUnit);
    if (const json* v = n.find("fillMethod"))
      im->fillMethod = static_cast<FillMethod>(n.convert("fillMethod", *v, choice(kFillMethods)));
    im->sortingOrder = n.get("order", im->sortingOrder, toInt);
    im->size = n.get("size", im->size, toVec2);
    return im;
  }

  std::unique_ptr<TextMesh> parseText(const json& j, const Where& where) const {
    const Node n(file, j, where, {"text", "size", "color", "align", "order"});
    auto t = std::make_unique<TextMesh>();
    t->text_ = n.get("text", t->text_, toString);
    t->size = n.get("size", t->size, toNonNegative);
    t->color = n.get("color", t->color, toColor);
    if (const json* v = n.find("align")) t->align = kAligns[n.convert("align", *v, choice(kAligns))];
    t->sortingOrder = n.get("order", t->sortingOrder, toInt);
    return t;
  }

  std::unique_ptr<AudioSource> parseAudio(const json& j, const Where& where) const {
    const Node n(file, j, where, {"clip", "length", "loop", "volume", "playOnAwake"});
    auto a = std::make_unique<AudioSource>();
    a->clip = n.need("clip", toName);
    a->length = n.get("length", a->length, toNonNegative);
    a->loop = n.get("loop", a->loop, toBool);
    a->volume = n.get("volume", a->volume, toUnit);
    a->playOnAwake = n.get("playOnAwake", a->playOnAwake, toBool);
    return a;
  }

  std::unique_ptr<ParticleSystem> parseParticles(const json& j, const Where& where) const {
    const Node n(file, j, where,
                 {"preset", "burst", "rate", "duration", "loop", "lifetime", "speed", "spread", "direction",
                  "gravity", "size", "colors", "image", "spin", "order", "playOnAwake"});
    auto p = std::make_unique<ParticleSystem>();
    p->preset = n.get("preset", p->preset, toString);
    p->burst = n.get("burst", p->burst, toCount);
    p->rate = n.get("rate", p->rate, toNonNegative);
    p->duration = n.get("duration", p->duration, toNonNegative);
    p->loop = n.get("loop", p->loop, toBool);
    p->lifetime = n.get("lifetime", p->lifetime, toPositive);
    p->speed = n.get("speed", p->speed, toFloat);
    p->spread = n.get("spread", p->spread, toFloat);
    p->direction = n.get("direction", p->direction, toFloat);
    p->gravity = n.get("gravity", p->gravity, toFloat);
    p->size = n.get("size", p->size, toNonNegative);
    p->colors = n.get("colors", p->colors, listOf(toColor, 1));
    p->image = n.get("image", p->image, toString);
    p->spin = n.get("spin", p->spin, toNonNegative);
    p->sortingOrder = n.get("order", p->sortingOrder, toInt);
    p->playOnAwake = n.get("playOnAwake", p->playOnAwake, toBool);
    return p;
  }

  std::unique_ptr<SpriteAnimator> parseAnimator(const json& j, const Where& where,
                                                const SpriteRenderer* sprite) const {
    const Node n(file, j, where, {"clips", "default", "playOnStart"});
    if (!sprite) n.fail("needs a sprite on the same object");
    auto a = std::make_unique<SpriteAnimator>();
    for (const auto& [name, cj] : n.need("clips", toTable)->items()) {
      const Node c(file, cj, where + " clip " + inQuotes(name), {"frames", "fps", "loop"});
      SpriteClip clip;
      clip.name = name;
      clip.frames = c.need("frames", listOf(toName, 1));
      for (size_t i = 0; i < clip.frames.size(); ++i)
        if (sprite->collection->find(clip.frames[i]) < 0)
          c.fail("frames", "item " + std::to_string(i) + ": no sprite named " + inQuotes(clip.frames[i]) +
                               " in collection " + inQuotes(sprite->collection->name));
      clip.fps = c.get("fps", clip.fps, toPositive);
      clip.loop = c.get("loop", clip.loop, toBool);
      a->clips.push_back(std::move(clip));
    }
    a->defaultClip = n.get("default", a->defaultClip, toString);
    if (!a->defaultClip.empty()) {
      bool found = false;
      for (const SpriteClip& c : a->clips) found = found || c.name == a->defaultClip;
      if (!found) n.fail("default", "no clip named " + inQuotes(a->defaultClip));
    }
    a->playOnStart = n.get("playOnStart", a->playOnStart, toBool);
    if (a->playOnStart && a->defaultClip.empty()) n.fail("playOnStart", "needs a default clip");
    return a;
  }

  // Sized like the object's picture: its sprite, else its UI image.
  static void fitCollider(BoxCollider& c, const ObjectDesc& d) {
    const SpriteDef* def = d.sprite ? d.sprite->def() : nullptr;
    if (!def && d.image && d.image->collection && d.image->spriteId >= 0)
      def = &d.image->collection->sprites[static_cast<size_t>(d.image->spriteId)];
    if (def) {
      c.size = def->size;
      // The picture's centre, away from the object's position when the pivot is not central.
      c.offset = {(0.5f - def->pivot.x) * def->size.x, (0.5f - def->pivot.y) * def->size.y};
    } else if (d.image) {
      c.size = d.image->size;
    }
  }

  std::unique_ptr<BoxCollider> parseCollider(const json& j, const Where& where, const ObjectDesc& d) const {
    const Node n(file, j, where, {"size", "offset", "trigger", "enabled", "press"});
    auto c = std::make_unique<BoxCollider>();
    fitCollider(*c, d);
    c->size = n.get("size", c->size, toVec2);
    c->offset = n.get("offset", c->offset, toVec2);
    c->isTrigger = n.get("trigger", c->isTrigger, toBool);
    c->enabled = n.get("enabled", c->enabled, toBool);
    c->press = n.get("press", c->press, toSize);
    return c;
  }

  ComponentDesc parseComponent(const json& j, const Where& objectWhere, size_t index) const {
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

  // Tap buttons and UI buttons call a method by name: some component of the target must
  // have it, taking a text exactly when the button passes an argument.
  void checkWiring() const {
    for (size_t i = 0; i < objects.size(); ++i) {
      const ObjectDesc& d = objects[i];
      const Where where = Where::object(objects, i);
      if (d.tapButton)
        checkCall(where + " tapButton", i, d.tapTarget, d.tapButton->method, d.tapButton->hasArgument);
      if (d.button) checkCall(where + " button", i, d.buttonTarget, d.button->method, d.button->hasArgument);
    }
  }

  void checkCall(const Where& where, size_t self, const std::optional<std::string>& target,
                 const std::string& method, bool withArgument) const {
    size_t t = self;
    if (target) {
      auto it = firstByName.find(*target);
      if (it == firstByName.end()) failAt(file, where.str() + " field \"target\"", "no object named " + inQuotes(*target));
      t = it->second;
    }
    const MethodInfo* other = nullptr;
    const ClassInfo* otherClass = nullptr;
    for (const ComponentDesc& c : objects[t].components)
      if (const MethodInfo* m = c.info->method(method)) {
        if (withArgument ? static_cast<bool>(m->call1) : static_cast<bool>(m->call)) return;
        other = m;
        otherClass = c.info;
      }
    const std::string fieldWhere = where.str() + " field \"method\"";
    if (other)
      failAt(file, fieldWhere,
             "method " + inQuotes(method) + " of class " + inQuotes(otherClass->name) +
                 (withArgument ? " takes no argument" : " needs an argument"));
    failAt(file, fieldWhere,
           "no component of " + Where::object(objects, t).str() + " has a method " + inQuotes(method));
  }

  void loadFields(Behaviour& b, const ComponentDesc& c, FieldContext& names) const {
    for (const auto& [f, value] : c.fields) {
      try {
        f->load(b, *value, names);
      } catch (const FieldError& e) {
        failAt(file, c.where.str() + " field " + inQuotes(f->name), e.message);
      } catch (const std::exception& e) {
        failAt(file, c.where.str() + " field " + inQuotes(f->name), e.what());
      }
    }
  }

  // Loads every field into a scratch instance, which checks types and object names.
  void checkComponents() const {
    NameResolver names;
    for (size_t i = 0; i < objects.size(); ++i) names.add(objects[i].name, ObjectId{static_cast<uint32_t>(i + 1), 1});
    for (const ObjectDesc& d : objects)
      for (const ComponentDesc& c : d.components) {
        const std::unique_ptr<Behaviour> scratch = c.info->create();
        loadFields(*scratch, c, names);
      }
  }
};

// ---------------------------------------------------------------- SceneLoader

std::optional<SceneError> SceneLoader::validate(const std::string& path, const ClassRegistry& classes) {
  try {
    Parser(path, classes).run();
  } catch (const SceneError& e) {
    return e;
  }
  return std::nullopt;
}

std::vector<std::string> SceneLoader::pictures(const std::string& path, const ClassRegistry& classes) {
  Parser p(path, classes);
  p.run();
  return p.scene.pictures();
}

void SceneLoader::load(Runtime& rt, const std::string& path, LoadedScene& out) {
  Parser p(path, rt.classes());
  p.run();
  out = std::move(p.scene);
  rt.camera() = out.camera;
  for (const NamedPath& np : out.paths) rt.tweens().setPath(np.name, np.points);

  std::vector<GameObject*> made;
  made.reserve(p.objects.size());
  NameResolver names;
  for (ObjectDesc& d : p.objects) {
    GameObject& o = rt.createObject(std::string(d.name), d.parent >= 0 ? made[static_cast<size_t>(d.parent)] : nullptr);
    o.setTag(d.tag);
    o.setLocalPosition(d.position);
    o.setLocalEulerAngles(d.rotation);
    o.setLocalScale(d.scale);
    o.adopt(std::move(d), o);
    if (!d.active) o.SetActive(false);
    names.add(d.name, o.id());
    made.push_back(&o);
  }

  std::vector<Behaviour*> loaded;
  for (size_t i = 0; i < p.objects.size(); ++i) {
    const ObjectDesc& d = p.objects[i];
    GameObject& o = *made[i];
    if (d.tapTarget) o.tapButton->target = ObjectRef{names.resolveObject(*d.tapTarget)};
    if (d.buttonTarget) o.button->target = ObjectRef{names.resolveObject(*d.buttonTarget)};
    for (const ComponentDesc& c : d.components) {
      Behaviour& b = rt.attachForLoad(o, *c.info);
      p.loadFields(b, c, names);
      loaded.push_back(&b);
    }
    if (d.persistent) rt.DontDestroyOnLoad(o);
  }
  rt.finishLoad(loaded);
}

std::vector<SceneEntry> SceneLoader::loadBuildList(const std::string& assetsDir, const std::string& listFile) {
  namespace fs = std::filesystem;
  const std::string path = (fs::path(assetsDir) / listFile).string();
  const json doc = parseJson(path, readFile(path));
  const Node top(path, doc, "", {"scenes"});
  const json& list = *top.need("scenes", toList);
  if (list.empty()) top.fail("scenes", "the build lists no scenes");
  std::vector<SceneEntry> scenes;
  for (size_t i = 0; i < list.size(); ++i) {
    const Node n(path, list[i], "scene " + std::to_string(i), {"name", "file"});
    SceneEntry e;
    e.name = n.need("name", toName);
    for (const SceneEntry& other : scenes)
      if (other.name == e.name) n.fail("name", "two scenes named " + inQuotes(e.name));
    e.file = (fs::path(assetsDir) / n.need("file", toName)).lexically_normal().string();
    scenes.push_back(std::move(e));
  }
  return scenes;
}

}  // namespace lr
