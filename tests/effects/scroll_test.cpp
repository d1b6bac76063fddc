// Scrolling backgrounds on the scroll test scene: the drift along the object's own axes, the
// repeating slide and the scrolling texture, both on the application's running time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effects_fixture.h"
#include "effects/scroll.h"

namespace lr {
namespace {

constexpr int kScrollScene = 2;
constexpr float kStep = 1.0f / 32;  // exact in binary, so whole seconds fall on frames

class ScrollTest : public test::EffectsFixture {
 protected:
  void run(float s) { seconds(s, kStep); }
  std::string lastLog() const {
    const auto logs = events("log");
    return logs.empty() ? "" : logs.back()["text"].get<std::string>();
  }
  static void expectAt(const GameObject& o, Vec3 want) {
    const Vec3 p = o.position();
    EXPECT_NEAR(p.x, want.x, 1e-4) << o.name();
    EXPECT_NEAR(p.y, want.y, 1e-4) << o.name();
    EXPECT_NEAR(p.z, want.z, 1e-4) << o.name();
  }
};

TEST_F(ScrollTest, SceneBackgroundsMoveAsSet) {
  useTestScenes();
  rt->LoadScene(kScrollScene);
  run(1);
  expectAt(rt->find("drift"), {-3, 1, 0});
  expectAt(rt->find("drift2"), {-1, 0, 0});  // (1 * 1, 2 * 0.5) along axes turned by 90 degrees
  for (const char* name : {"collision", "partical1"}) {
    const ParticleSystem& ps = *rt->find(name).particles;
    EXPECT_EQ(ps.sortingOrder, 50) << name;
    EXPECT_TRUE(ps.isEmitting()) << name;
  }

  const Material& tiles = *rt->find("sky").material;
  run(1);
  EXPECT_FLOAT_EQ(tiles.offset.x, 0.5f);
  EXPECT_EQ(tiles.offset.y, 0);
  EXPECT_EQ(lastLog(), "X1 :0.5");
  EXPECT_EQ(events("log").size(), rt->frame());  // one line every frame

  const GameObject& strip = rt->find("strip");
  const struct {
    float t, x;
  } slide[] = {{4, 1 - 8}, {5, 1}, {6, 1 - 2}, {9.5f, 1 - 9}};
  for (const auto& s : slide) {
    run(s.t - static_cast<float>(rt->time()));
    SCOPED_TRACE(s.t);
    expectAt(strip, {s.x, 0.5f, 0});
    if (s.t == 4) {
      EXPECT_EQ(tiles.offset.x, 0);
      EXPECT_EQ(lastLog(), "X1 :0");
    }
  }
}

TEST_F(ScrollTest, ASceneLoadedLaterStartsInMidStretch) {
  useTestScenes();
  run(3);
  rt->LoadScene(kScrollScene);
  run(kStep * 2);  // loaded at the end of the first frame, started in the second
  const GameObject& strip = rt->find("strip");
  const Material& tiles = *rt->find("sky").material;
  EXPECT_NEAR(strip.position().x, 1 - 6.125, 1e-4);  // 2 units a second for 3.0625 s
  for (int k = 0; k < 3 * 32; ++k) {
    const double t = rt->time();
    ASSERT_NEAR(strip.position().x, 1 - std::fmod(2 * t, 10.0), 1e-4) << "at " << t;
    ASSERT_NEAR(tiles.offset.x, std::fmod(0.25 * t, 1.0), 1e-5) << "at " << t;
    run(kStep);
  }
}

TEST_F(ScrollTest, TextureScrollsOnWhenAParticleObjectIsMissing) {
  GameObject& collision = rt->createObject("collision");
  collision.particles = std::make_unique<ParticleSystem>();
  collision.particles->owner = &collision;
  collision.particles->loop = true;
  Material tiles;
  GameObject& bg = rt->createObject("bg");
  bg.material = &tiles;
  rt->AddComponent<game::bgScrollling>(bg).speed = 0.5f;
  run(1);
  ASSERT_EQ(events("error").size(), 1u);
  EXPECT_EQ(events("error")[0]["text"], "object not found: partical1 (in bgScrollling.start)");
  EXPECT_TRUE(collision.particles->isEmitting());
  EXPECT_EQ(collision.particles->sortingOrder, 50);
  EXPECT_FLOAT_EQ(tiles.offset.x, 0.5f);
}

}  // namespace
}  // namespace lr
