// Particle pictures and spin: read from the scene file, and carried into the frame's draw
// items as a turned quad centred on each particle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/scene/scene_file.h"
#include "support/runtime_fixture.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

// Writes small scene files with one particle emitter, loads them into a live runtime, and checks
// the settings at three stages: the loaded system, the validator's error text, and the draw items
// of the last frame. The constructor makes the runtime first, because loading and stepping both go
// through it. Tests pass only the JSON of the particles block; the object "fx" around it, at (1,
// 2), stays the same.
class ParticleSettingsTest : public test::RuntimeFixture {
 protected:
  ParticleSettingsTest() { makeRuntime(); }

  std::string sceneWith(const std::string& particles) {
    return dir.write("p.json", R"({"name": "p", "objects": [{"name": "fx", "position": [1, 2], "particles": )" +
                                   particles + "}]}");
  }

  // Throws when the object or its particle system is absent, so a bad load fails the test instead
  // of dereferencing null.
  ParticleSystem& load(const std::string& particles) {
    SceneLoader::load(*rt, sceneWith(particles), scene);
    GameObject* fx = rt->tryFind("fx");
    if (!fx || !fx->particles) throw std::runtime_error("no particle system loaded");
    return *fx->particles;
  }

  test::TempDir dir;
  LoadedScene scene;
};

TEST_F(ParticleSettingsTest, ImageAndSpinAreReadAndDefaultToADotThatDoesNotTurn) {
  const ParticleSystem& set = load(R"({"image": "art/common/particles/star.png", "spin": 240})");
  EXPECT_EQ(set.image, "art/common/particles/star.png");
  EXPECT_EQ(set.spin, 240.0f);

  // Built directly, not loaded, so this checks the struct's own defaults.
  ParticleSystem plain;
  EXPECT_TRUE(plain.image.empty());
  EXPECT_EQ(plain.spin, 0.0f);
}

TEST_F(ParticleSettingsTest, BadImageOrSpinIsRefusedByName) {
  struct Case {
    const char* particles;
    const char* expected;
  };
  // Matched as substrings: the last two stop at the field name, leaving the rest of the message
  // free.
  for (const Case& c : {Case{R"({"spin": -90})", R"(object "fx" particles field "spin": must not be negative)"},
                        Case{R"({"spin": "fast"})", R"(object "fx" particles field "spin")"},
                        Case{R"({"image": 3})", R"(object "fx" particles field "image")"}}) {
    const auto err = SceneLoader::validate(sceneWith(c.particles), classes);
    ASSERT_TRUE(err.has_value()) << c.particles;
    EXPECT_NE(err->message.find(c.expected), std::string::npos) << err->message;
  }
}

TEST_F(ParticleSettingsTest, SpinningPicturesAreDrawnTurnedAboutTheirCentre) {
  ParticleSystem& fx = load(R"({"burst": 12, "speed": 0, "size": 0.5, "spin": 90, "image": "art/star.png"})");
  fx.Play();
  frames(1);
  const float dt = 1.0f / 60;
  bool bothWays[2] = {false, false};
  for (const Particle& p : fx.particles()) {
    EXPECT_EQ(std::fabs(p.spin), 90.0f);
    // The comparison serves as the index: negative spin marks slot 0, positive slot 1.
    bothWays[p.spin > 0] = true;
  }
  EXPECT_TRUE(bothWays[0] && bothWays[1]) << "each particle turns one way or the other";

  // A copy, since the next frame changes the live particles.
  const std::vector<Particle> before = fx.particles();
  frames(1);
  ASSERT_EQ(fx.particles().size(), before.size());
  // Pairs particles by index; at 90 degrees a second one frame turns each by 1.5, signed like its
  // spin.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(fx.particles()[i].rotation - before[i].rotation, before[i].spin * dt, 1e-3f);

  const DrawList& frame = host.lastFrame();
  ASSERT_EQ(frame.items.size(), fx.particles().size());
  for (const DrawItem& it : frame.items) {
    ASSERT_EQ(it.kind, DrawKind::Particle);
    ASSERT_TRUE(it.image);
    EXPECT_EQ(*it.image, "art/star.png");
    // A square of the particle's size, centred where the particle is (speed 0: the emitter).
    const Vec2 centre = it.origin + it.axisX * 0.5f + it.axisY * 0.5f;
    EXPECT_NEAR(centre.x, 1, 1e-4f);
    EXPECT_NEAR(centre.y, 2, 1e-4f);
    const float side = std::hypot(it.axisX.x, it.axisX.y);
    EXPECT_NEAR(std::hypot(it.axisY.x, it.axisY.y), side, 1e-4f);
    // A zero dot product means perpendicular axes; with equal lengths, that makes the quad square.
    EXPECT_NEAR(it.axisX.x * it.axisY.x + it.axisX.y * it.axisY.y, 0, 1e-4f);
    // Size 0.5 may vary by a factor of 0.6 to 1.2, giving sides of 0.3 to 0.6.
    EXPECT_GE(side, 0.5f * 0.6f - 1e-4f);
    EXPECT_LE(side, 0.5f * 1.2f + 1e-4f);
  }
  // Turned from a random start, so the quads do not all stand upright.
  int upright = 0;
  for (const DrawItem& it : frame.items) upright += std::fabs(it.axisX.y) < 1e-4f;
  EXPECT_LT(upright, static_cast<int>(frame.items.size()));
}

}  // namespace
}  // namespace lr
