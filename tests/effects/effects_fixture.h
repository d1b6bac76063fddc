// A runtime with the effect classes registered, objects built in code or loaded from the
// small scenes under tests/data/effects, and helpers to run a number of seconds.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "effects/register_effects.h"
#include "platform/scene/scene_file.h"
#include "support/runtime_fixture.h"

namespace lr::test {

class EffectsFixture : public RuntimeFixture {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    game::registerEffectsClasses(classes);
    makeRuntime();
    collection.name = "shapes";
    SpriteDef dot;
    dot.name = "dot";
    dot.size = {0.5f, 0.5f};
    collection.sprites.push_back(dot);
  }
  // The process-wide singletons let go of their components when the application quits.
  void TearDown() override { rt->notifyQuitting(); }

  GameObject& spriteObject(const std::string& name, Vec3 pos = {}) {
    GameObject& o = rt->createObject(name);
    o.setLocalPosition(pos);
    o.sprite = std::make_unique<SpriteRenderer>();
    o.sprite->owner = &o;
    o.sprite->collection = &collection;
    o.sprite->spriteId = 0;
    return o;
  }

  // The build list of tests/data/effects; load a scene with rt->LoadScene and a frame.
  void useTestScenes() { rt->setBuildScenes(SceneLoader::loadBuildList(std::string(LR_TEST_DATA_DIR) + "/effects")); }

  void seconds(float s, float dt = kDt) { frames(static_cast<int>(std::lround(s / dt)), dt); }

  SpriteCollection collection;
};

// Signed difference of two angles in degrees, in (-180, 180].
inline float angleDiff(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace lr::test
