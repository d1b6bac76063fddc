// Scene files, their document structure: reading the file and its JSON, places in
// messages, the loaded scene's collections and materials, the parser's walk through the
// document (collections, materials, paths, camera, the object tree) and the loader's entry
// points. Built-in parts, components and fields, and validation are in scene_file_*.cpp.
#include "platform/scene/scene_parse.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "platform/core/local_file.h"

namespace lr {

namespace scene_parse {

[[noreturn]] void failAt(const std::string& file, const std::string& where, const std::string& what) {
  // An empty place is left out with its colon: a.json, camera and bad value give "a.json: camera:
  // bad value", and without a place "a.json: bad value".
  throw SceneError{file + ": " + (where.empty() ? "" : where + ": ") + what};
}

std::string readFile(const std::string& path) {
  FileRead file = readLocalFile(path, kSceneFile);
  if (!file) throw SceneError{file.error};
  // The move is needed to avoid a copy, since a member of a local is not moved implicitly on
  // return.
  return std::move(file.bytes);
}

json parseJson(const std::string& path, const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // e.byte counts the bytes read up to and including the one that failed (1 past the
    // end when the text ended too soon).
    const size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
    // Turns the offset into a line and column, both from 1, with columns counted in bytes. For an
    // opening brace, a newline, two spaces and a bad x, the parser reports byte 5, so at is 4, the
    // line starts at 2 and the place is 2:3.
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    std::string what = e.what();
    // The library's own prefix ends at the first colon and space. It is cut because the message
    // below states the place itself.
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
    // The text read last may hold the broken bytes; keep the message valid UTF-8.
    for (char& ch : what)
      if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    throw SceneError{path + ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": " + what};
  } catch (const json::exception& e) {
    // The other JSON errors carry no byte position, so only the file is named. This handler must
    // stay second, as parse_error derives from exception.
    failAt(path, "", e.what());
  }
}

std::string Where::str() const {
  if (!tree_) return rest_;
  // Declared outside the if because the list below keeps a view of it.
  std::string own;
  std::vector<std::string_view> up;  // this object's name, then its ancestors' to the root
  if (node_) up.push_back(own = label(*node_, "name", index_));
  // Climbs by index until a root, whose parent is -1. This object itself may not be in the tree
  // yet, which is why its name comes from its JSON node above.
  for (int p = parent_; p >= 0; p = (*tree_)[static_cast<size_t>(p)].parent)
    up.push_back((*tree_)[static_cast<size_t>(p)].name);
  std::string path;
  // The names were gathered from the object upward, so they are joined backwards: Leaf, Arm, Body
  // becomes Body/Arm/Leaf.
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += *it;
  }
  return "object " + inQuotes(path) + rest_;
}

}  // namespace scene_parse

// ---------------------------------------------------------------- LoadedScene

const SpriteCollection* LoadedScene::collection(std::string_view collectionName) const {
  // Gives null when no collection has the name. The scene keeps ownership, so the pointer is good
  // only as long as the scene holds the collection.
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
  // Names without an image are skipped, but repeats are kept: two sprites cut from one picture
  // list it twice.
  std::vector<std::string> out;
  for (const auto& c : collections)
    for (const SpriteDef& d : c->sprites)
      if (!d.image.empty()) out.push_back(d.image);
  for (const auto& m : materials)
    if (!m->texture.empty()) out.push_back(m->texture);
  return out;
}

// ---------------------------------------------------------------- parser: the document

void SceneLoader::Parser::run() {
  // The document stays a member for the whole parse, because object names are kept as views into
  // its text.
  doc = parseJson(file, readFile(file));
  const Node top(file, doc, "", {"name", "collections", "materials", "paths", "camera", "objects"});
  scene.file = file;
  scene.name = top.need("name", toName);
  // Materials must be read before the objects, which look them up by name as they are parsed.
  if (const json* c = top.get("collections", kNone, toTable)) parseCollections(*c);
  if (const json* m = top.get("materials", kNone, toTable)) parseMaterials(*m);
  if (const json* p = top.get("paths", kNone, toTable)) parsePaths(top, *p);
  if (const json* c = top.find("camera")) parseCamera(*c);
  // Roots have parent -1 and sit at depth 1.
  parseObjects(*top.need("objects", toList), -1, 1);
  checkWiring();
  checkComponents();
}

void SceneLoader::Parser::parseCollections(const json& all) {
  for (const auto& [name, list] : all.items()) {
    const std::string where = "collection " + inQuotes(name);
    if (!list.is_array()) failAt(file, where, "expected a list of sprites");
    auto c = std::make_unique<SpriteCollection>();
    c->name = name;
    // Starts anew for each collection, so two collections may each have a sprite of the same name.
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
      // The current value is passed as the fallback, so a missing key leaves the default of
      // SpriteDef.
      s.size = n.get("size", s.size, toVec2);
      s.pivot = n.get("pivot", s.pivot, toVec2);
      s.image = n.get("image", s.image, toString);
      s.color = n.get("color", s.color, toColor);
      if (const json* v = n.find("shape")) s.shape = static_cast<SpriteShape>(n.convert("shape", *v, choice(kShapes)));
      c->sprites.push_back(std::move(s));
    }
    c->indexNames();
    // Taken before the move below empties c. The pointer stays good afterwards, as moving a
    // unique_ptr does not move what it owns.
    collectionsByName.emplace(c->name, c.get());
    scene.collections.push_back(std::move(c));
  }
}

void SceneLoader::Parser::parseMaterials(const json& all) {
  for (const auto& [name, j] : all.items()) {
    const Node n(file, j, "material " + inQuotes(name), {"texture", "offset", "tiling"});
    auto m = std::make_unique<Material>();
    m->name = name;
    m->texture = n.get("texture", m->texture, toString);
    m->offset = n.get("offset", m->offset, toVec2);
    m->tiling = n.get("tiling", m->tiling, toVec2);
    materialsByName.emplace(m->name, m.get());
    // Objects keep plain pointers to these materials, so the scene has to outlive their use.
    scene.materials.push_back(std::move(m));
  }
}

void SceneLoader::Parser::parsePaths(const Node& top, const json& all) {
  // The tween engine finds paths without regard to case.
  std::unordered_map<std::string, size_t> byLowerName;
  // The map goes from the lowered name to the index the path is about to get in scene.paths. Loop
  // and loop both become loop, so the second emplace fails and its entry leads to the first one's
  // original spelling for the message.
  for (const auto& [name, j] : all.items()) {
    std::string lower = name;
    // The cast to unsigned char matters: tolower is undefined for the negative values that a plain
    // char may give for non-ASCII bytes.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (auto [it, fresh] = byLowerName.emplace(std::move(lower), scene.paths.size()); !fresh)
      top.fail("paths", "paths " + inQuotes(scene.paths[it->second].name) + " and " + inQuotes(name) +
                            " differ only in case");
    NamedPath p{name, {}};
    try {
      p.points = listOf(toPosition, 2)(j);
    } catch (const Bad& b) {
      // The conversion error says only what is wrong, so the path's name is added here.
      failAt(file, "path " + inQuotes(name), b.what);
    }
    scene.paths.push_back(std::move(p));
  }
}

void SceneLoader::Parser::parseCamera(const json& j) {
  const Node n(file, j, "camera", {"center", "halfHeight"});
  scene.camera.center = n.get("center", scene.camera.center, toVec2);
  scene.camera.halfHeight = n.get("halfHeight", scene.camera.halfHeight, toPositive);
}

void SceneLoader::Parser::parseObjects(const json& list, int parent, int depth) {
  for (size_t i = 0; i < list.size(); ++i) parseObject(list[i], parent, i, depth);
}

void SceneLoader::Parser::parseObject(const json& j, int parent, size_t index, int depth) {
  ObjectDesc d;
  d.parent = parent;
  // Describes this object for messages before it has an entry in objects. The parent is held as an
  // index, which stays right when the vector grows.
  const Where where = Where::object(objects, parent, j, index);
  const Node n(file, j, where,
               {"name", "tag", "active", "position", "rotation", "scale", "sprite", "collider", "audio",
                "particles", "animator", "tapButton", "image", "button", "text", "material", "persistent",
                "components", "children"});
  // Checked before the children are reached, so this also bounds the recursion. An object at
  // exactly kMaxDepth is still accepted.
  if (depth > kMaxDepth) n.fail("objects are nested deeper than " + std::to_string(kMaxDepth) + " levels");
  d.name = n.need("name", toText);
  d.tag = n.get("tag", d.tag, toString);
  d.active = n.get("active", d.active, toBool);
  d.persistent = n.get("persistent", d.persistent, toBool);
  // DontDestroyOnLoad marks the root of a tree, so a persistent child would keep all its relatives
  // too.
  if (d.persistent && parent >= 0) n.fail("persistent", "only root objects can be persistent");
  d.position = n.get("position", d.position, toPosition);
  d.rotation = n.get("rotation", d.rotation, toRotation);
  d.scale = n.get("scale", d.scale, toScale);

  if (const json* v = n.find("sprite")) d.sprite = parseSprite(*v, where + " sprite");
  if (const json* v = n.find("image")) d.image = parseImage(*v, where + " image");
  if (const json* v = n.find("text")) d.text = parseText(*v, where + " text");
  if (const json* v = n.find("audio")) d.audio = parseAudio(*v, where + " audio");
  if (const json* v = n.find("particles")) d.particles = parseParticles(*v, where + " particles");
  // Needs the sprite parsed above; the pointer is null when the object has none.
  if (const json* v = n.find("animator")) d.animator = parseAnimator(*v, where + " animator", d.sprite.get());
  if (const json* v = n.find("tapButton")) {
    const Node b(file, *v, where + " tapButton", {"target", "method", "argument", "enabled"});
    d.tapButton = std::make_unique<TapButton>();
    parseClick(b, *d.tapButton);
    d.tapButton->enabled_ = b.get("enabled", d.tapButton->enabled_, toBool);
    // Kept as a name until load has created every object, so a target may stand later in the file.
    // Without one the tap goes to the button's own object.
    if (b.find("target")) d.tapTarget = b.need("target", toString);
  }
  if (const json* v = n.find("button")) {
    const Node b(file, *v, where + " button", {"target", "method", "argument", "interactable"});
    d.button = std::make_unique<UiButton>();
    parseClick(b, *d.button);
    d.button->interactable_ = b.get("interactable", d.button->interactable_, toBool);
    if (b.find("target")) d.buttonTarget = b.need("target", toString);
  }
  if (const json* v = n.find("collider")) {
    d.collider = parseCollider(*v, where + " collider", d);
  } else if (d.tapButton || d.button) {
    // The hit test sees only objects with a collider, so a button without one could not be
    // pressed. The sprite, image and text are parsed earlier, so they are in d for the fitting.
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

  // An object is stored before its children, so a parent's index is always lower than theirs. A
  // with child B, followed by a root C, gives A 0, B 1 with parent 0, and C 2 with parent -1.
  const size_t me = objects.size();
  // With several objects of one name the first in the file keeps the entry, as emplace does not
  // replace. This has to come before the move below.
  firstByName.emplace(d.name, me);
  objects.push_back(std::move(d));
  if (const json* children = n.get("children", kNone, toList))
    parseObjects(*children, static_cast<int>(me), depth + 1);
}

// ---------------------------------------------------------------- SceneLoader

std::vector<std::string> SceneLoader::pictures(const std::string& path, const ClassRegistry& classes) {
  // Runs the whole parse, so it throws on a bad scene just as load does, but needs no runtime and
  // creates no objects.
  Parser p(path, classes);
  p.run();
  return p.scene.pictures();
}

void SceneLoader::load(Runtime& rt, const std::string& path, LoadedScene& out) {
  Parser p(path, rt.classes());
  // A broken file throws here, before the runtime or out has been changed.
  p.run();
  // The materials stay at the same addresses through this move, so the pointers held by the parsed
  // objects remain valid.
  out = std::move(p.scene);
  rt.camera() = out.camera;
  for (const NamedPath& np : out.paths) rt.tweens().setPath(np.name, np.points);

  // Runs parallel to p.objects: made[i] is the object of description i. Parents come first in that
  // list, so made already holds the parent when a child is created.
  std::vector<GameObject*> made;
  made.reserve(p.objects.size());
  NameResolver names;
  for (ObjectDesc& d : p.objects) {
    GameObject& o = rt.createObject(std::string(d.name), d.parent >= 0 ? made[static_cast<size_t>(d.parent)] : nullptr);
    o.setTag(d.tag);
    o.setLocalPosition(d.position);
    o.setLocalEulerAngles(d.rotation);
    o.setLocalScale(d.scale);
    // The active flag, name, targets, persistence and components of d are read after this call, so
    // adopt must leave them in place.
    o.adopt(std::move(d), o);
    // No component is attached yet, so none hears an onDisable for an object that starts switched
    // off.
    if (!d.active) o.SetActive(false);
    names.add(d.name, o.id());
    made.push_back(&o);
  }

  std::vector<Behaviour*> loaded;
  // A second pass, because button targets and component fields may name objects that come later in
  // the file.
  for (size_t i = 0; i < p.objects.size(); ++i) {
    const ObjectDesc& d = p.objects[i];
    GameObject& o = *made[i];
    if (d.tapTarget) o.tapButton->target = ObjectRef{names.resolveObject(*d.tapTarget)};
    if (d.buttonTarget) o.button->target = ObjectRef{names.resolveObject(*d.buttonTarget)};
    for (const ComponentDesc& c : d.components) {
      // Attached in file order, which is also the order in which finishLoad calls awake and then
      // onEnable.
      Behaviour& b = rt.attachForLoad(o, *c.info);
      p.loadFields(b, c, names);
      loaded.push_back(&b);
    }
    if (d.persistent) rt.DontDestroyOnLoad(o);
  }
  // Must come last: awake and onEnable may look at other objects, whose fields and targets are all
  // set by now.
  rt.finishLoad(loaded);
}

std::vector<SceneEntry> SceneLoader::loadBuildList(const std::string& assetsDir, const std::string& listFile) {
  namespace fs = std::filesystem;
  const std::string path = (fs::path(assetsDir) / listFile).string();
  const json doc = parseJson(path, readFile(path));
  const Node top(path, doc, "", {"scenes"});
  // A reference into doc, which therefore has to live until the loop is done.
  const json& list = *top.need("scenes", toList);
  if (list.empty()) top.fail("scenes", "the build lists no scenes");
  std::vector<SceneEntry> scenes;
  for (size_t i = 0; i < list.size(); ++i) {
    const Node n(path, list[i], "scene " + std::to_string(i), {"name", "file"});
    SceneEntry e;
    e.name = n.need("name", toName);
    // Each name is compared with those before it, so the error is reported at the second of two
    // equal names.
    for (const SceneEntry& other : scenes)
      if (other.name == e.name) n.fail("name", "two scenes named " + inQuotes(e.name));
    // Paths are taken relative to the assets folder and tidied as text only, without looking at
    // the disk: assets with levels/../one.json becomes assets/one.json.
    e.file = (fs::path(assetsDir) / n.need("file", toName)).lexically_normal().string();
    scenes.push_back(std::move(e));
  }
  return scenes;
}

}  // namespace lr
