// The sprite toolkit on its own: sprites found by name in a collection, the tint helpers that
// show and hide a sprite, and sprite animations played by clip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/lookup_error.h"
#include "support/runtime_fixture.h"

namespace lr::test {
namespace {

SpriteCollection lettered() {
  SpriteCollection c;
  c.name = "frames";
  for (const char* n : {"c", "a", "b", "a"}) {
    SpriteDef d;
    d.name = n;
    c.sprites.push_back(d);
  }
  return c;
}

// Of two sprites of one name the first is found, by the scan and by the index alike.
TEST(SpriteCollectionTest, FindsTheFirstOfANameBeforeAndAfterIndexing) {
  SpriteCollection c = lettered();
  for (bool indexed : {false, true}) {
    if (indexed) c.indexNames();
    EXPECT_EQ(c.find("a"), 1);
    EXPECT_EQ(c.find("b"), 2);
    EXPECT_EQ(c.find("c"), 0);
    EXPECT_EQ(c.find("d"), -1);
  }
}

class SpriteTest : public RuntimeFixture {
 protected:
  SpriteTest() {
    makeRuntime();
    collection.indexNames();
  }
  // The runtime traces its teardown: end it while the recorded trace still exists.
  ~SpriteTest() override { rt.reset(); }

  GameObject& sprite(const std::string& name) {
    GameObject& o = box(name, {0, 0, 0});
    o.sprite = std::make_unique<SpriteRenderer>();
    o.sprite->owner = &o;
    o.sprite->collection = &collection;
    return o;
  }

  SpriteCollection collection = lettered();
};

TEST_F(SpriteTest, AlphaShowsOrHidesTheSpriteInWhiteAndTracesTheTint) {
  GameObject& lamp = sprite("lamp");
  lamp.sprite->color = {0.5f, 0.2f, 0.1f, 1};
  setAlpha(lamp, 0.25f);
  EXPECT_EQ(lamp.sprite->color, (Color{1, 1, 1, 0.25f}));
  EXPECT_EQ(alpha(lamp), 0.25f);
  const auto tints = events("tint");
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(tints[0]["object"], "lamp");
  EXPECT_EQ(tints[0]["color"][3], 0.25);

  GameObject& bare = box("bare", {0, 0, 0});
  EXPECT_THROW(setAlpha(bare, 1), LookupError);
  EXPECT_THROW(alpha(bare), LookupError);
}

TEST_F(SpriteTest, AOnceClipShowsItsFramesInTurnThenCallsItsHandlerOnce) {
  GameObject& o = sprite("spark");
  o.animator = std::make_unique<SpriteAnimator>();
  SpriteAnimator& anim = *o.animator;
  anim.owner = &o;
  anim.clips = {{.name = "burst", .frames = {"c", "b", "a"}, .fps = 10, .loop = false},
                {.name = "spin", .frames = {"a", "b"}, .fps = 10, .loop = true}};
  int done = 0;
  anim.setCompletedHandler(nullptr, "burstDone", [&](SpriteAnimator&, const SpriteClip& clip) {
    EXPECT_EQ(clip.name, "burst");
    ++done;
  });

  anim.Play("burst");
  EXPECT_EQ(o.sprite->spriteName(), "c");
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    anim.advance(0.1f);
    shown.push_back(std::string(o.sprite->spriteName()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"b", "a", "a", "a"}));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(anim.isPlaying());

  anim.Play("spin");
  for (int i = 0; i < 5; ++i) anim.advance(0.1f);
  EXPECT_TRUE(anim.isPlaying());
  EXPECT_EQ(done, 1);  // a looping clip never completes
  EXPECT_THROW(anim.Play("none"), LookupError);
}

}  // namespace
}  // namespace lr::test
