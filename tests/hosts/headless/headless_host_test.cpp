/*
 * Runs a Runtime on top of a HeadlessHost and checks both directions between them. Replies,
 * reachability and preferences are put into the host and read back through the runtime; log lines,
 * opened addresses, the quit call and drawn frames go in through the runtime and are read from the
 * host. HTTP answers and frames appear only after rt.step(), while log lines and preference
 * changes are visible at once. Each test gets a new fixture, so nothing recorded by one reaches
 * the next.
 */
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "platform/scene/runtime.h"

namespace lr {
namespace {

RuntimeConfig plainRules() {
  RuntimeConfig c;
  c.familyMode = false;  // addresses open without the parental gate
  return c;
}

// The order of the members matters: rt is built from host and classes, so it must come after them,
// and it is then also destroyed before them.
struct HostFixture : ::testing::Test {
  HostFixture() { host.setEchoErrors(false); }
  HeadlessHost host;
  ClassRegistry classes;
  Runtime rt{host, classes, plainRules()};
};

TEST_F(HostFixture, HttpRepliesComeFromTheTableOnTheNextFrame) {
  HttpReply page;
  page.status = 404;
  page.body = "gone";
  host.respond("http://x/link", page);
  HttpReply picture;
  picture.status = 200;
  picture.width = 1;
  picture.height = 1;
  picture.rgba = {1, 2, 3, 4};
  host.respond("http://x/tile.png", picture);

  HttpRequest text = rt.http().GetText("http://x/link");
  HttpRequest image = rt.http().GetTexture("http://x/tile.png");
  // Nothing was registered for this address, so it ends as a network error, unlike the registered
  // 404, which counts as an answer.
  HttpRequest unknown = rt.http().GetText("http://x/other");
  EXPECT_FALSE(text.isDone());
  rt.step(1 / 60.0f);
  ASSERT_TRUE(text.isDone() && image.isDone() && unknown.isDone());

  EXPECT_FALSE(text.response().networkError);
  EXPECT_EQ(text.response().status, 404);
  EXPECT_EQ(text.response().body, "gone");
  EXPECT_EQ(image.response().width, 1);
  EXPECT_EQ(image.response().rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(unknown.response().networkError);
  EXPECT_NE(unknown.response().error.find("http://x/other"), std::string::npos);

  ASSERT_EQ(host.requests().size(), 3u);
  EXPECT_EQ(host.requests()[1].url, "http://x/tile.png");
  EXPECT_EQ(host.requests()[1].kind, HttpKind::Image);
}

TEST_F(HostFixture, OfflineAnswersEveryRequestWithANetworkError) {
  HttpReply page;
  page.body = "link";
  host.respond("http://x/link", page);
  // Being offline wins over the table: the address has a reply, yet its body must not come
  // through.
  host.setReachability(Reachability::NotReachable);
  EXPECT_EQ(rt.internetReachability(), Reachability::NotReachable);
  HttpRequest text = rt.http().GetText("http://x/link");
  rt.step(1 / 60.0f);
  ASSERT_TRUE(text.isDone());
  EXPECT_TRUE(text.response().networkError);
  EXPECT_TRUE(text.response().body.empty());
}

TEST_F(HostFixture, PreferencesStartFromTheGivenValuesAndStayInMemory) {
  host.setPrefs({{"removeads", 1}});
  EXPECT_EQ(rt.prefs().GetInt("removeads"), 1);
  rt.prefs().SetInt("volume", 3);
  // The contents are optional and must be tested before the -> below.
  ASSERT_TRUE(host.prefsContents());
  EXPECT_NE(host.prefsContents()->find("\"volume\": 3"), std::string::npos);
  EXPECT_NE(host.prefsContents()->find("\"removeads\": 1"), std::string::npos);
}

TEST_F(HostFixture, WithoutPreferencesThereIsNoFile) {
  EXPECT_FALSE(host.prefsContents());
  // Asking with a default returns 7 without storing it, so the key is still absent on the next
  // line.
  EXPECT_EQ(rt.prefs().GetInt("removeads", 7), 7);
  EXPECT_FALSE(rt.prefs().HasKey("removeads"));
}

TEST_F(HostFixture, SideEffectsAreRecorded) {
  rt.OpenURL("https://example.com/app");
  rt.setCursorVisible(false);
  rt.info("hello");
  rt.error("oops");
  rt.Quit();
  EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{"https://example.com/app"}));
  EXPECT_FALSE(host.cursorVisible());
  EXPECT_TRUE(host.quitCalled());
  EXPECT_EQ(host.infoLines(), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(host.errorLines(), (std::vector<std::string>{"oops"}));
}

TEST_F(HostFixture, PresentKeepsTheLastFrame) {
  GameObject& o = rt.createObject("label");
  o.setPosition({1, 2, 0});
  o.text = std::make_unique<TextMesh>();
  o.text->owner = &o;
  o.text->setText("one");
  rt.step(1 / 60.0f);
  o.text->setText("two");
  rt.step(1 / 60.0f);
  EXPECT_EQ(host.framesPresented(), 2u);
  // Two steps with one label give one item, not two: a new frame replaces the one before.
  ASSERT_EQ(host.lastFrame().items.size(), 1u);
  const DrawItem& item = host.lastFrame().items[0];
  EXPECT_EQ(item.kind, DrawKind::Text);
  EXPECT_EQ(*item.text, "two");
  EXPECT_EQ(item.origin, (Vec2{1, 2}));
}

}  // namespace
}  // namespace lr
