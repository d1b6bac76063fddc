// Scene files: one JSON file per scene holding its sprite collections, materials, named
// paths, camera and the object tree with each object's parts and components
// (docs/scene-format.md). A file is parsed and checked as a whole before anything is
// created, so a broken file leaves the runtime untouched. The build list
// (assets/scenes/build.json) gives the scenes in build-index order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr {

// A broken scene or build file. The message names the file and, where they apply, the
// object (path of names from the root), the part and the field:
//   scenes/s1.json: object "s1" component "s1" field "lamp": no object named "lampx"
// Broken JSON is reported as `FILE:LINE:COLUMN: what`.
struct SceneError {
  std::string message;
};

struct NamedPath {
  std::string name;
  std::vector<Vec3> points;
};

// What a scene brings besides its objects. The runtime keeps it while any object of the
// scene lives: sprite parts and UI images point at its collections and objects at its
// materials, so both are held by unique_ptr and never move once loaded.
class LoadedScene {
 public:
  std::string name;
  std::string file;
  Camera camera;
  std::vector<std::unique_ptr<SpriteCollection>> collections;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<NamedPath> paths;

  const SpriteCollection* collection(std::string_view collectionName) const;
  Material* material(std::string_view materialName) const;
  // The picture files its sprites and materials name, in file order (repeats kept).
  std::vector<std::string> pictures() const;
};

class SceneLoader {
 public:
  static constexpr const char* kBuildList = "scenes/build.json";

  // Parses and checks a scene file without a runtime: every key, type, sprite name,
  // object reference, tap wiring and component field. Nothing when the file is good.
  static std::optional<SceneError> validate(const std::string& path, const ClassRegistry& classes);

  // Checks the whole file, then creates its objects in scene order, sets their parts,
  // registers its paths and camera, attaches and fills the components, marks persistent
  // objects and runs rt.finishLoad. Throws SceneError (and creates nothing) for a broken file.
  static void load(Runtime& rt, const std::string& path, LoadedScene& out);

  // The pictures a load of the file would take up (LoadedScene::pictures), creating nothing,
  // so that they can be read ahead of the load. Throws SceneError.
  static std::vector<std::string> pictures(const std::string& path, const ClassRegistry& classes);

  // The build list, `listFile` relative to `assetsDir`; each scene's file is resolved
  // against `assetsDir`. Throws SceneError.
  static std::vector<SceneEntry> loadBuildList(const std::string& assetsDir,
                                               const std::string& listFile = kBuildList);

 private:
  struct Parser;  // sets the parts' private initial state, hence a member
};

}  // namespace lr
