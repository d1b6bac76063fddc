// Sound components on the music test scene: the background music across scene loads, and
// the play / stop helper bound to tap buttons with the sound's name.
#include <gtest/gtest.h>

#include <string>

#include "effects/effects_fixture.h"
#include "effects/sound.h"

namespace lr {
namespace {

using game::BgSoundController;
using game::SoundController;

constexpr int kMusicScene = 0, kOtherScene = 1;

class SoundTest : public test::EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    useTestScenes();
  }
  void load(int index) {
    rt->LoadScene(index);
    frames(1);
  }
  void tap(const std::string& name) {
    const Vec3 p = rt->find(name).position();
    pointer(p, true);
    frames(1);
    pointer(p, false);
    frames(1);
  }
  size_t sounds(const std::string& object, const std::string& op) const {
    size_t n = 0;
    for (const auto& e : events("sound")) n += e["object"] == object && e["op"] == op;
    return n;
  }
  size_t objectsNamed(const std::string& name) const {
    size_t n = 0;
    rt->forEachObject([&](GameObject& o) { n += o.name() == name; });
    return n;
  }
};

TEST_F(SoundTest, MusicCarriesOnAcrossLoadsOfItsScene) {
  load(kMusicScene);
  BgSoundController* first = BgSoundController::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&first->gameObject(), &rt->find("music"));
  EXPECT_EQ(sounds("music", "play"), 1u);

  for (int index : {kOtherScene, kMusicScene, kMusicScene}) {
    SCOPED_TRACE(index);
    load(index);
    EXPECT_EQ(objectsNamed("music"), 1u);  // a copy is gone in the frame it appears
    frames(30);
    EXPECT_EQ(BgSoundController::Instance(), first);
    EXPECT_TRUE(first->gameObject().mustAudio().isPlaying());
  }
  EXPECT_EQ(sounds("music", "play"), 1u);
  EXPECT_EQ(sounds("music", "stop"), 0u);
  EXPECT_TRUE(events("error").empty());
}

TEST_F(SoundTest, PlayAndStopChangeOnlyWhatNeedsChanging) {
  load(kMusicScene);
  tap("play");
  EXPECT_EQ(sounds("click", "play"), 1u);
  tap("play");  // still playing: left as it is
  EXPECT_EQ(sounds("click", "play"), 1u);
  frames(30);   // the half-second clip is over
  tap("stop");  // silent: nothing to stop
  EXPECT_EQ(sounds("click", "stop"), 0u);
  tap("play");
  EXPECT_EQ(sounds("click", "play"), 2u);
  tap("stop");
  EXPECT_EQ(sounds("click", "stop"), 1u);

  size_t taps = 0;
  for (const auto& e : events("call"))
    taps += e["class"] == "SoundController" && e["via"] == "tap";
  EXPECT_EQ(taps, 5u);
  EXPECT_TRUE(events("error").empty());
}

TEST_F(SoundTest, AMissingSoundIsAnErrorLineAndTheGameGoesOn) {
  load(kMusicScene);
  tap("broken");
  ASSERT_EQ(events("error").size(), 1u);
  EXPECT_EQ(events("error")[0]["text"], "object not found: nosuch (in SoundController.SoundPlaying)");
  tap("play");
  EXPECT_EQ(sounds("click", "play"), 1u);
}

TEST_F(SoundTest, InstFindsOrCreatesTheHelper) {
  load(kOtherScene);
  SoundController& made = SoundController::Inst();
  EXPECT_EQ(&made, &SoundController::Inst());
  EXPECT_EQ(&made.gameObject(), &rt->find("SoundController"));

  load(kMusicScene);  // the made one goes with its scene; the scene's own serves
  EXPECT_EQ(&SoundController::Inst().gameObject(), &rt->find("sound"));
  SoundController::Inst().SoundPlaying("click");
  EXPECT_EQ(sounds("click", "play"), 1u);
}

}  // namespace
}  // namespace lr
