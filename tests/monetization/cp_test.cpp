// Cross-promotion with canned answers: the tile's start rules, faults in the scene, the
// address rule of OpenLink, and the two small promotion components.
#include <string>

#include "monetization/cp_fixture.h"

namespace lr::test {
namespace {

// The smallest reply that still counts as a picture: 2 x 1 pixels at four bytes each, so `rgba`
// must hold 8 bytes. It is one opaque red pixel, then one opaque blue one.
HttpReply picture() {
  HttpReply r;
  r.status = 200;
  r.width = 2;
  r.height = 1;
  r.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  return r;
}

// The removeads preference is set before the scene loads, so it is already there when the tile
// starts. The request count is what tells the two apart: a tile that went on to fetch its own
// picture would make it 2.
TEST_F(CpTest, AdsOffHidesTheTileAtOnce) {
  host.setPrefs({{"removeads", 1}});
  host.respond("http://cp.test/tile.png", picture());
  loadScenes({{cpManagerObject({cpEntry("", "", "http://cp.test/tile.png")}), cpTileObject(0, 0, 0)}});
  frame();
  EXPECT_FALSE(obj("tile0").activeSelf());
  EXPECT_EQ(requestsOf("http://cp.test/tile.png"), 1u);  // the manager's; the hidden tile starts none
  // More frames give the manager's canned answer time to arrive, which must not bring the tile
  // back.
  frames(3);
  EXPECT_FALSE(obj("tile0").activeInHierarchy());
  EXPECT_TRUE(host.errorLines().empty());
}

// Faults of the scene: each tile writes one error line naming itself and hides; the game goes on.
TEST_F(CpTest, TileWithoutManagerOrWithABadIndexHidesItself) {
  // `cpId` is tried against a list of one entry, so 0 is the only valid index: 1 is just past the
  // end and -1 just before the start.
  struct Case {
    bool manager;
    int cpId;
    std::string error;
  };
  const Case cases[] = {
      {false, 0, "LoadCp on \"tile0\": no cross-promotion manager (cpManager) is registered"},
      {true, 1, "LoadCp on \"tile0\": CpID 1 is not an entry of the list (1 entries)"},
      {true, -1, "LoadCp on \"tile0\": CpID -1 is not an entry of the list (1 entries)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The runtime goes before the host it was built on is replaced. It also has to be null for
    // loadScenes() to build a new one.
    rt.reset();
    host = HeadlessHost{};
    // The fresh host has lost the setting made in the fixture's constructor.
    host.setEchoErrors(false);
    std::vector<nlohmann::json> objects = {cpTileObject(0, c.cpId, 0)};
    if (c.manager) objects.push_back(cpManagerObject({cpEntry("", "", "")}));
    loadScenes({objects});
    frames(3);
    // The whole list is compared after three frames, so a fault written again in each frame would
    // fail here.
    EXPECT_EQ(host.errorLines(), (std::vector<std::string>{c.error}));
    EXPECT_FALSE(obj("tile0").activeSelf());
    // A tap that reaches OpenLink all the same writes the line again and opens nothing.
    rt->callMethod(obj("tile0"), "OpenLink", CallVia::Direct);
    EXPECT_EQ(host.errorLines().size(), 2u);
    EXPECT_TRUE(host.openedUrls().empty());
  }
}

// OpenLink opens only http and https addresses; anything else is logged and not opened.
TEST_F(CpTest, OpenLinkOpensOnlyWebAddresses) {
  struct Case {
    std::string link;
    bool opened;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.studio.other", true},
      {"http://example.com/app", true},
      {"HTTPS://example.com/app", true},
      {"", false},
      {"market://details?id=com.studio.other", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://x#Intent;end", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {" https://example.com", false},
  };
  // Row i becomes entry i and tile i: "tile3" has CpID 3 and opens the link of the fourth row.
  std::vector<nlohmann::json> entries;
  std::vector<nlohmann::json> objects;
  for (size_t i = 0; i < std::size(cases); ++i) {
    nlohmann::json e = cpEntry("", "", "");
    // cpEntry() writes no "Link", so the address under test is put straight into the scene and
    // needs no download.
    e["Link"] = cases[i].link;
    entries.push_back(e);
    objects.push_back(cpTileObject(static_cast<int>(i), static_cast<int>(i), 0));
  }
  objects.push_back(cpManagerObject(entries));
  loadScenes({objects});
  frames(2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.link);
    // One host serves all the rows, so each tap is judged by how far the two counts move: an
    // opened link adds 1 and 0, a refused one 0 and 1.
    const size_t opened = host.openedUrls().size(), errors = host.errorLines().size();
    rt->callMethod(obj("tile" + std::to_string(i)), "OpenLink", CallVia::Tap);
    EXPECT_EQ(host.infoLines().back(), "link is " + c.link);
    EXPECT_EQ(host.openedUrls().size(), opened + (c.opened ? 1 : 0));
    EXPECT_EQ(host.errorLines().size(), errors + (c.opened ? 0 : 1));
    if (!c.opened) {
      EXPECT_EQ(host.errorLines().back(), "openUrl: refused an address that is not http or https: " + c.link);
    }
  }
}

TEST_F(CpTest, ABrokenEntryInTheSceneNamesTheField) {
  nlohmann::json e = cpEntry("", "", "");
  // The entry already has "ImageUrl"; this key differs only in the case of its last letters, and
  // must be reported instead of being passed over.
  e["ImageURL"] = "http://x";
  loadScenes({{cpManagerObject({e})}});
  ASSERT_FALSE(rt->fatalError().empty());
  EXPECT_NE(rt->fatalError().find("_links"), std::string::npos) << rt->fatalError();
  EXPECT_NE(rt->fatalError().find("unknown key \"ImageURL\""), std::string::npos) << rt->fatalError();
}

TEST_F(CpTest, CallCrossPromoAdActivatesOnlyTheFirst) {
  loadScenes({{{{"name", "promo"},
                 {"components", {{{"class", "CrossPromotion"}, {"fields", {{"AdsArray", {"a", "b"}}}}}}}},
                {{"name", "a"}, {"active", false}},
                {{"name", "b"}, {"active", false}},
                {{"name", "none"}, {"components", {{{"class", "CrossPromotion"}}}}}}});
  frame();
  rt->callMethod(obj("promo"), "CallCrossPromoAd", CallVia::Tap);
  EXPECT_TRUE(obj("a").activeSelf());
  EXPECT_FALSE(obj("b").activeSelf());
  // An empty list is a lookup that finds nothing: one error line, no crash.
  rt->callMethod(obj("none"), "CallCrossPromoAd", CallVia::Tap);
  ASSERT_EQ(host.errorLines().size(), 1u);
  EXPECT_NE(host.errorLines()[0].find("AdsArray[0]"), std::string::npos) << host.errorLines()[0];
}

TEST_F(CpTest, DisableAdUiHidesItsObject095SecondsAfterEachActivation) {
  loadScenes({{{{"name", "panel"}, {"active", false}, {"components", {{{"class", "DisableAdUi"}}}}}}});
  frame();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    obj("panel").SetActive(true);
    // Measured in the runtime's own time, which the steps advance, so the short sleeps inside
    // until() do not count.
    const double on = rt->time();
    ASSERT_TRUE(until([&] { return !obj("panel").activeSelf(); }));
    // 0.95 s is 57 frames of 1/60 s; the tolerance is a frame and a half, 0.025 s. The second
    // round shows that the wait starts anew with each activation.
    EXPECT_NEAR(rt->time() - on, 0.95, 1.5 / 60);
  }
}

}  // namespace
}  // namespace lr::test
