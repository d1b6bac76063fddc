// The frame loop: start timing, removal while lists are walked, routines and delayed calls,
// the lookup-error boundary, pointer dispatch and fixed-step triggers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/field_codec.h"
#include "support/runtime_fixture.h"

namespace lr {
namespace {

std::vector<std::string> g_log;

// Writes every hook it hears into g_log as "label.hook"; `act` runs inside update.
class Recorder : public Behaviour {
  LR_COMPONENT(Recorder)
 public:
  std::string label = "r";
  std::function<void(Recorder&)> act;
  std::function<void(Recorder&)> onDown;

  void start() override { note("start"); }
  void update() override {
    note("update");
    if (act) act(*this);
  }
  void onPointerDown() override {
    note("down");
    if (onDown) onDown(*this);
  }
  void onPointerDrag() override { note("drag"); }
  void onPointerUp() override { note("up"); }
  void onTriggerEnter(GameObject& o) override { note("enter:" + o.name()); }
  void onTriggerStay(GameObject& o) override { note("stay:" + o.name()); }
  void onTriggerExit(GameObject& o) override { note("exit:" + o.name()); }
  void onDestroy() override { note("destroy"); }
  void ping() { note("ping"); }
  void missing() {
    find("nope");
    note("after-missing");
  }
  void note(const std::string& what) { g_log.push_back(label + "." + what); }
};

const ClassInfo& Recorder::info() {
  static const ClassInfo ci = ClassBuilder<Recorder>("Recorder")
                                  .field("label", &Recorder::label)
                                  .method("ping", &Recorder::ping)
                                  .method("missing", &Recorder::missing)
                                  .build();
  return ci;
}

size_t count(const std::string& entry) {
  size_t n = 0;
  for (const auto& e : g_log) n += e == entry;
  return n;
}

class RuntimeTest : public test::RuntimeFixture {
 protected:
  void SetUp() override {
    g_log.clear();
    classes.add(Recorder::info());
    makeRuntime();
  }
  Recorder& recorder(GameObject& o, const std::string& label) {
    auto& r = rt->AddComponent<Recorder>(o);
    r.label = label;
    return r;
  }
  std::vector<std::string> takeLog() {
    auto l = g_log;
    g_log.clear();
    return l;
  }
};

TEST_F(RuntimeTest, StartRunsInTheFrameAfterTheAddBeforeTheFirstUpdate) {
  GameObject& o = rt->createObject("o");
  Recorder& a = recorder(o, "a");
  a.act = [&](Recorder& self) {
    if (rt->frame() == 2) recorder(self.gameObject(), "b");
  };
  frames(1);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"a.start", "a.update"}));
  frames(1);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"a.update"}));
  frames(1);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"b.start", "a.update", "b.update"}));
}

// One component removes others (or itself) in the middle of the update walk.
struct RemovalCase {
  const char* name;
  std::vector<int> removed;
  std::vector<std::string> frame2;
};

class RemovalTest : public RuntimeTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, UpdateWalkSurvivesRemovals) {
  const RemovalCase& c = GetParam();
  std::vector<Recorder*> rs;
  for (int i = 0; i < 4; ++i) rs.push_back(&recorder(rt->createObject("o" + std::to_string(i)), std::to_string(i)));
  rs[1]->act = [&](Recorder&) {
    if (rt->frame() == 2)
      for (int k : c.removed) rt->RemoveComponent(*rs[k]);
  };
  frames(1);
  takeLog();
  frames(1);
  EXPECT_EQ(takeLog(), c.frame2) << c.name;
  frames(1);
  std::vector<std::string> frame3;
  for (int i = 0; i < 4; ++i)
    if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end()) frame3.push_back(std::to_string(i) + ".update");
  EXPECT_EQ(takeLog(), frame3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RemovalTest,
    ::testing::Values(
        RemovalCase{"first", {0}, {"0.update", "1.update", "2.update", "3.update", "0.destroy"}},
        RemovalCase{"last", {3}, {"0.update", "1.update", "2.update", "3.destroy"}},
        RemovalCase{"alternate", {1, 3}, {"0.update", "1.update", "2.update", "1.destroy", "3.destroy"}},
        RemovalCase{"all", {0, 1, 2, 3}, {"0.update", "1.update", "0.destroy", "1.destroy", "2.destroy", "3.destroy"}}),
    [](const auto& p) { return std::string(p.param.name); });

Routine ticker(Recorder& r, float every) {
  for (;;) {
    co_await wait(every);
    r.note("tick");
  }
}

Routine killer(Recorder& r, Runtime& rt, GameObject& victim, GameObject& sleeper) {
  co_await wait(0.1f);
  rt.Destroy(victim);
  sleeper.SetActive(false);
  for (;;) {
    r.note("tick");
    co_await wait(0.1f);
  }
}

Routine countdown(Recorder& r, int& left) {
  co_await wait(0.05f);
  r.note("step");
  if (--left > 0) r.StartCoroutine(countdown(r, left), "countdown");
}

TEST_F(RuntimeTest, RoutinesDieWithTheirObjectsEvenMidWalk) {
  // Four tickers due in the same frame; the first one destroys the second's object and
  // deactivates the fourth's while the routine list is being walked.
  std::vector<GameObject*> objs;
  std::vector<Recorder*> rs;
  for (int i = 0; i < 4; ++i) {
    objs.push_back(&rt->createObject("o" + std::to_string(i)));
    rs.push_back(&recorder(*objs.back(), std::to_string(i)));
  }
  frames(1);
  rs[0]->StartCoroutine(killer(*rs[0], *rt, *objs[1], *objs[3]), "killer");
  for (int i = 1; i < 4; ++i) rs[i]->StartCoroutine(ticker(*rs[i], 0.1f), "ticker");
  frames(6);  // t = 0.1167: all four were due in this frame
  EXPECT_EQ(count("0.tick"), 1u);
  EXPECT_EQ(count("1.tick"), 0u);
  EXPECT_EQ(count("2.tick"), 1u);
  EXPECT_EQ(count("3.tick"), 0u);
  frames(12);
  EXPECT_EQ(count("0.tick"), 3u);
  EXPECT_EQ(count("2.tick"), 3u);
  EXPECT_EQ(count("1.tick") + count("3.tick"), 0u);
  objs[3]->SetActive(true);  // reactivation does not bring a stopped routine back
  frames(12);
  EXPECT_EQ(count("3.tick"), 0u);
}

TEST_F(RuntimeTest, ChainedRoutinesWaitTheirTimeEach) {
  Recorder& r = recorder(rt->createObject("o"), "r");
  frames(1);
  int left = 40;
  r.StartCoroutine(countdown(r, left), "countdown");
  // 40 waits of 0.05 s at 60 frames a second: 3 frames each.
  frames(119);
  EXPECT_EQ(count("r.step"), 39u);
  frames(1);
  EXPECT_EQ(count("r.step"), 40u);
  frames(30);
  EXPECT_EQ(count("r.step"), 40u);
}

TEST_F(RuntimeTest, DelayedCallsFireOnTimeAndDieWithTheirObject) {
  GameObject& a = rt->createObject("a");
  GameObject& b = rt->createObject("b");
  recorder(a, "a").Invoke("ping", 1.0f);
  recorder(b, "b").Invoke("ping", 1.0f);
  frames(30);
  rt->Destroy(b);
  frames(29);
  EXPECT_EQ(count("a.ping"), 0u);
  frames(1);  // t = 1.0
  EXPECT_EQ(count("a.ping"), 1u);
  EXPECT_EQ(count("b.ping"), 0u);
  auto calls = events("call");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back()["via"], "invoke");
  EXPECT_EQ(calls.back()["method"], "ping");
  EXPECT_NEAR(calls.back()["t"].get<double>(), 1.0, 1e-3);
}

TEST_F(RuntimeTest, LookupErrorEndsTheHandlerAndTheGameGoesOn) {
  GameObject& o = rt->createObject("o");
  Recorder& a = recorder(o, "a");
  recorder(rt->createObject("p"), "b");
  a.act = [](Recorder& self) {
    self.find("nope");
    self.note("unreachable");
  };
  a.Invoke("missing", 0.0f);
  frames(2);
  EXPECT_EQ(count("a.unreachable"), 0u);
  EXPECT_EQ(count("a.after-missing"), 0u);
  EXPECT_EQ(count("b.update"), 2u);
  auto errors = events("error");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0]["text"], "object not found: nope (in Recorder.update)");
  EXPECT_EQ(errors[1]["text"], "object not found: nope (in Recorder.missing)");
}

TEST_F(RuntimeTest, PressGoesToTheTopmostColliderAndReleaseToThePressedObject) {
  GameObject& low = box("low", {0, 0, 0}, {2, 2});
  GameObject& high = box("high", {0, 0, 0}, {2, 2});
  GameObject& near = box("near", {0, 0, -1}, {2, 2});
  GameObject& far = box("far", {0, 0, 1}, {2, 2});
  for (GameObject* o : {&low, &high, &near, &far}) {
    o->sprite = std::make_unique<SpriteRenderer>();
    recorder(*o, o->name());
  }
  low.sprite->sortingOrder = 5;
  high.sprite->sortingOrder = 10;
  near.sprite->sortingOrder = 10;
  far.sprite->sortingOrder = 10;
  frames(1);
  takeLog();
  pointer({0.5f, 0.5f, 0}, true);
  frames(1);
  pointer({4, 2, 0}, true);  // dragged off the object: the drag stays with it
  frames(2);
  pointer({4, 2, 0}, false);
  frames(1);
  std::vector<std::string> pointerEvents;
  for (const auto& e : takeLog())
    if (e.find(".update") == std::string::npos) pointerEvents.push_back(e);
  EXPECT_EQ(pointerEvents, (std::vector<std::string>{"near.down", "near.drag", "near.drag", "near.up"}));
}

TEST_F(RuntimeTest, TapNeedsPressAndReleaseOverTheSameEnabledButton) {
  GameObject& target = rt->createObject("target");
  recorder(target, "t");
  GameObject& button = box("button", {0, 0, 0});
  button.tapButton = std::make_unique<TapButton>();
  button.tapButton->owner = &button;
  button.tapButton->target.id = target.id();
  button.tapButton->method = "ping";
  box("elsewhere", {3, 0, 0});
  auto tap = [&](Vec3 down, Vec3 up) {
    pointer(down, true);
    frames(1);
    pointer(up, false);
    frames(1);
  };
  frames(1);
  tap({0, 0, 0}, {0.2f, 0.2f, 0});
  EXPECT_EQ(count("t.ping"), 1u);
  tap({0, 0, 0}, {3, 0, 0});  // released over another object
  EXPECT_EQ(count("t.ping"), 1u);
  tap({3, 0, 0}, {0, 0, 0});  // pressed elsewhere
  EXPECT_EQ(count("t.ping"), 1u);
  button.tapButton->setEnabled(false);
  tap({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(count("t.ping"), 1u);
  EXPECT_EQ(events("call").back()["via"], "tap");
}

// A press that hits nothing which answers reaches the nearest button whose press area (at
// least kMinPressSize a side, or the size the collider asks for) holds it, unless the
// collider it hits is drawn above that button; the release that makes the tap counts the same.
TEST_F(RuntimeTest, PressMarginsReachSmallButtonsButNotThroughWhatCoversThem) {
  auto button = [&](const std::string& name, Vec3 at, int order) -> GameObject& {
    GameObject& target = rt->createObject(name + "-target");
    recorder(target, name);
    GameObject& b = box(name, at, {0.3f, 0.3f});
    b.sprite = std::make_unique<SpriteRenderer>();
    b.sprite->sortingOrder = order;
    b.tapButton = std::make_unique<TapButton>();
    b.tapButton->owner = &b;
    b.tapButton->target.id = target.id();
    b.tapButton->method = "ping";
    return b;
  };
  auto scenery = [&](const std::string& name, Vec3 at, Vec2 size, int order) -> GameObject& {
    GameObject& o = box(name, at, size);
    o.sprite = std::make_unique<SpriteRenderer>();
    o.sprite->sortingOrder = order;
    return o;
  };
  GameObject& a = button("a", {0, 0, 0}, 10);
  button("b", {1, 0, 0}, 10);
  scenery("floor", {0, 0, 0}, {20, 20}, -5);           // under everything: no bar to a margin
  GameObject& panel = scenery("panel", {-3, 0, 0}, {2, 2}, 20);  // covers "c"
  button("c", {-3.4f, 0, 0}, 10);
  GameObject& wide = button("wide", {3, 0, 0}, 10);
  wide.collider->press = {2, 0.3f};
  frames(1);
  auto tapped = [&](Vec3 down, Vec3 up) {
    takeLog();
    pointer(down, true);
    frames(1);
    pointer(up, false);
    frames(1);
    std::string who;
    for (const auto& e : takeLog())
      if (e.size() > 5 && e.compare(e.size() - 5, 5, ".ping") == 0) who += e.substr(0, e.size() - 5);
    return who;
  };
  struct Case {
    Vec3 down, up;
    const char* who;
  };
  const Case cases[] = {
      {{0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, "a"},     // on the picture
      {{-0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, "a"},   // inside 1.1 x 1.1 around it
      {{-0.6f, 0, 0}, {-0.6f, 0, 0}, ""},          // beyond it
      {{0.45f, 0, 0}, {0.45f, 0, 0}, "a"},         // both margins: the nearer centre
      {{0.55f, 0, 0}, {0.55f, 0, 0}, "b"},
      {{0, 0, 0}, {0, 0.5f, 0}, "a"},              // released in the margin: still a tap
      {{0, 0, 0}, {0.55f, 0, 0}, ""},              // released nearer another: no tap
      {{-3.4f, 0.5f, 0}, {-3.4f, 0.5f, 0}, ""},    // on the panel above "c"
      {{-3.4f, 0, 0}, {-3.4f, 0, 0}, ""},          // "c" itself, under the panel
      {{3.9f, 0, 0}, {3.9f, 0, 0}, "wide"},        // the press area the collider asks for
      {{3, 0.6f, 0}, {3, 0.6f, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "press " << c.down.x << "," << c.down.y);
    EXPECT_EQ(tapped(c.down, c.up), c.who);
  }
  panel.collider->enabled = false;
  EXPECT_EQ(tapped({-3.4f, 0.5f, 0}, {-3.4f, 0.5f, 0}), "c");
  a.tapButton->setEnabled(false);  // a disabled button takes no margin press
  EXPECT_EQ(tapped({0.5f, 0, 0}, {0.5f, 0, 0}), "b");
  EXPECT_EQ(rt->pressArea(a).size, (Vec2{kMinPressSize, kMinPressSize}));
  EXPECT_EQ(rt->pressArea(wide).size, (Vec2{2, kMinPressSize}));
}

// What the child cannot see takes no press: a fully transparent or switched-off picture above
// a button lets the press through to it, a hidden button does not answer; a pure hit box (no
// picture at all) still does. A press on a disabled button is a miss, as on scenery.
TEST_F(RuntimeTest, HiddenPicturesTakeNoPressAndADisabledButtonIsAMiss) {
  auto button = [&](const std::string& name, Vec3 at, bool picture) -> GameObject& {
    GameObject& target = rt->createObject(name + "-target");
    recorder(target, name);
    GameObject& b = box(name, at, {0.6f, 0.6f});
    if (picture) {
      b.sprite = std::make_unique<SpriteRenderer>();
      b.sprite->sortingOrder = 10;
    }
    b.tapButton = std::make_unique<TapButton>();
    b.tapButton->owner = &b;
    b.tapButton->target.id = target.id();
    b.tapButton->method = "ping";
    return b;
  };
  button("seen", {0, 0, 0}, true);
  GameObject& cover = box("cover", {0, 0, 0}, {3, 3});  // a faded layer drawn above "seen"
  cover.sprite = std::make_unique<SpriteRenderer>();
  cover.sprite->sortingOrder = 20;
  GameObject& hidden = button("hidden", {4, 0, 0}, true);
  button("hitbox", {-4, 0, 0}, false);
  frames(1);
  struct Press {
    std::string who;
    bool missed = false;
  };
  auto tap = [&](Vec3 at) {
    takeLog();
    pointer(at, true);
    frames(1);
    Press p;
    p.missed = rt->pressMissed();
    pointer(at, false);
    frames(1);
    for (const auto& e : takeLog())
      if (e.size() > 5 && e.compare(e.size() - 5, 5, ".ping") == 0) p.who += e.substr(0, e.size() - 5);
    return p;
  };
  EXPECT_EQ(tap({0, 0, 0}).who, "");  // the layer is seen: it covers the button
  cover.sprite->color.a = 0;
  EXPECT_EQ(tap({0, 0, 0}).who, "seen");
  cover.sprite->color.a = 1;
  cover.sprite->enabled = false;
  EXPECT_EQ(tap({0.5f, 0, 0}).who, "seen");  // in the button's margin, through the layer
  hidden.sprite->color.a = 0;
  const Press onHidden = tap({4, 0, 0});
  EXPECT_EQ(onHidden.who, "");
  EXPECT_TRUE(onHidden.missed);
  EXPECT_EQ(tap({-4, 0, 0}).who, "hitbox");
  hidden.sprite->color.a = 1;
  EXPECT_FALSE(tap({4, 0, 0}).missed);
  hidden.tapButton->setEnabled(false);
  const Press onDisabled = tap({4, 0, 0});
  EXPECT_EQ(onDisabled.who, "");
  EXPECT_TRUE(onDisabled.missed);
  EXPECT_FALSE(rt->takesTouch(hidden));
}

TEST_F(RuntimeTest, TriggersReportOncePerFixedStepOfTwoHundredthsOfASecond) {
  GameObject& sensor = box("sensor", {0, 0, 0});
  sensor.collider->isTrigger = true;
  recorder(sensor, "s");
  GameObject& other = box("other", {0.5f, 0, 0});
  frames(60);  // one second: 50 fixed steps
  EXPECT_EQ(count("s.enter:other"), 1u);
  EXPECT_EQ(count("s.stay:other"), 49u);
  other.setPosition({5, 0, 0});
  frames(3);
  EXPECT_EQ(count("s.exit:other"), 1u);
  EXPECT_EQ(count("s.stay:other"), 49u);
}

TEST_F(RuntimeTest, TriggerStepsFollowGameTimeNotFrames) {
  GameObject& sensor = box("sensor", {0, 0, 0});
  sensor.collider->isTrigger = true;
  recorder(sensor, "s");
  box("other", {0.5f, 0, 0});
  frames(30, 1.0f / 30);
  EXPECT_EQ(count("s.enter:other") + count("s.stay:other"), 50u);
}

// Only classes with a per-frame call are walked every frame; one inherited from a base
// between counts.
struct Quiet : Behaviour {
  LR_COMPONENT(Quiet)
};
const ClassInfo& Quiet::info() {
  static const ClassInfo ci = ClassBuilder<Quiet>("Quiet").build();
  return ci;
}
struct Heir : Recorder {
  LR_COMPONENT(Heir)
};
const ClassInfo& Heir::info() {
  static const ClassInfo ci = ClassBuilder<Heir>("Heir").build();
  return ci;
}

TEST_F(RuntimeTest, ClassesSayWhetherTheyHaveAPerFrameCall) {
  EXPECT_FALSE(Quiet::info().perFrame);
  EXPECT_TRUE(Recorder::info().perFrame);
  EXPECT_TRUE(Heir::info().perFrame);
  classes.add(Heir::info());
  GameObject& o = rt->createObject("o");
  static_cast<Recorder&>(rt->AddComponent(o, "Heir")).label = "h";
  frames(2);
  EXPECT_EQ(count("h.update"), 2u);
}

// Trigger contacts among more colliders than are checked pair by pair: a row of triggers,
// each touching the next, enters in the order of the colliders (first, then second).
TEST_F(RuntimeTest, ManyTriggersEnterInColliderOrder) {
  for (int i = 0; i < 80; ++i) {
    GameObject& o = box("o" + std::to_string(i), {0.9f * static_cast<float>(80 - i), 0, 0});
    o.collider->isTrigger = true;
    recorder(o, "r" + std::to_string(i));
  }
  frames(1);
  takeLog();
  frames(1);
  std::vector<std::string> enters;
  for (const std::string& e : takeLog())
    if (e.find(".enter:") != std::string::npos) enters.push_back(e);
  std::vector<std::string> inPairs;  // the log in pair order: (0,1) both sides, (1,2), ...
  for (int i = 0; i + 1 < 80; ++i) {
    inPairs.push_back("r" + std::to_string(i) + ".enter:o" + std::to_string(i + 1));
    inPairs.push_back("r" + std::to_string(i + 1) + ".enter:o" + std::to_string(i));
  }
  EXPECT_EQ(enters, inPairs);
}

// Parts given to objects that already took part in frames count from the next phase that
// visits them: a collider starts contacts, a sprite is drawn, and both stop when taken away.
TEST_F(RuntimeTest, PartsAddedOrTakenLaterAreNoticed) {
  GameObject& sensor = box("sensor", {0, 0, 0});
  sensor.collider->isTrigger = true;
  recorder(sensor, "s");
  GameObject& late = rt->createObject("late");
  host.setCapture(true);
  frames(3);
  const size_t drawn = rt->drawList().items.size();
  late.collider = std::make_unique<BoxCollider>();
  SpriteCollection shapes;
  shapes.sprites.push_back(SpriteDef{});
  late.sprite = std::make_unique<SpriteRenderer>();
  late.sprite->owner = &late;
  late.sprite->collection = &shapes;
  late.sprite->spriteId = 0;
  frames(2);
  EXPECT_EQ(count("s.enter:late"), 1u);
  EXPECT_EQ(rt->drawList().items.size(), drawn + 1);
  late.collider.reset();
  late.sprite = nullptr;
  frames(2);
  EXPECT_EQ(count("s.exit:late"), 1u);
  EXPECT_EQ(rt->drawList().items.size(), drawn);
}

TEST_F(RuntimeTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject& parent = rt->createObject("parent");
  GameObject& child = rt->createObject("child", &parent);
  recorder(child, "c");
  const ObjectId pid = parent.id(), cid = child.id();
  Recorder& killer = recorder(rt->createObject("killer"), "k");
  killer.act = [&](Recorder&) {
    if (rt->frame() != 2) return;
    rt->Destroy(*rt->get(pid));
    EXPECT_NE(rt->get(pid), nullptr);         // still there during the frame
    EXPECT_EQ(rt->tryFind("parent"), nullptr);  // but no longer found by name
  };
  frames(2);
  EXPECT_EQ(rt->get(pid), nullptr);
  EXPECT_EQ(rt->get(cid), nullptr);
  EXPECT_EQ(count("c.destroy"), 1u);
  frames(1);
  EXPECT_EQ(count("c.update"), 2u);  // frames 1 and 2: the child comes before the killer in scene order
}

Routine fetch(Recorder& r, Runtime& rt, const char* url) {
  auto req = rt.http().GetText(url);
  co_await req;
  r.note(req.response().networkError ? "failed" : "got:" + req.response().body);
}

TEST_F(RuntimeTest, HttpRepliesReachRoutinesAtTheStartOfTheNextFrame) {
  HttpReply ok;
  ok.status = 200;
  ok.body = "https://example.org/app";
  host.respond("http://127.0.0.1/link", ok);
  Recorder& r = recorder(rt->createObject("o"), "r");
  frames(1);
  r.StartCoroutine(fetch(r, *rt, "http://127.0.0.1/link"), "fetch");
  r.StartCoroutine(fetch(r, *rt, "http://127.0.0.1/nothing"), "fetch");
  EXPECT_EQ(count("r.got:https://example.org/app"), 0u);  // never within the frame that asked
  frames(1);
  EXPECT_EQ(count("r.got:https://example.org/app"), 1u);
  EXPECT_EQ(count("r.failed"), 1u);
  ASSERT_EQ(host.requests().size(), 2u);
  EXPECT_EQ(host.requests()[0].url, "http://127.0.0.1/link");
}

// The feed's base takes relative addresses only: one that names its scheme goes out as it is.
TEST_F(RuntimeTest, RelativeHttpAddressesResolveAgainstTheFeedBase) {
  makeRuntime({.feedBase = "http://127.0.0.1:8080/cp/"});
  Recorder& r = recorder(rt->createObject("o"), "r");
  frames(1);
  for (const char* url : {"paint-party/link.txt", "https://example.org/link.txt", "ftp://example.org/x"})
    r.StartCoroutine(fetch(r, *rt, url), "fetch");
  frames(1);
  ASSERT_EQ(host.requests().size(), 3u);
  EXPECT_EQ(host.requests()[0].url, "http://127.0.0.1:8080/cp/paint-party/link.txt");
  EXPECT_EQ(host.requests()[1].url, "https://example.org/link.txt");
  EXPECT_EQ(host.requests()[2].url, "ftp://example.org/x");
}

TEST(RandomTest, SeededRangesStayWithinTheirEndsAndRepeat) {
  Random a(42), b(42);
  for (int i = 0; i < 10000; ++i) {
    const float f = a.Range(-45.0f, 48.15f);
    ASSERT_GE(f, -45.0f);
    ASSERT_LE(f, 48.15f);
    ASSERT_EQ(f, b.Range(-45.0f, 48.15f));
    const int n = a.Range(0, 3);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 3);
    b.Range(0, 3);
  }
  EXPECT_EQ(Random(1).Range(2.0f, 2.0f), 2.0f);
  EXPECT_NE(Random(1).next(), Random(2).next());
}

TEST_F(RuntimeTest, RotationsAreReportedBetweenZeroAndThreeSixty) {
  GameObject& o = rt->createObject("o");
  const std::pair<float, float> cases[] = {{-1440, 0}, {-5, 355}, {365, 5}, {720, 0}, {359.5f, 359.5f}};
  for (auto [set, reported] : cases) {
    o.setLocalEulerAngles({0, 0, set});
    EXPECT_NEAR(o.eulerAngles().z, reported, 1e-3) << set;
  }
}

TEST_F(RuntimeTest, WorldAndLocalPositionsThroughAParent) {
  GameObject& p = rt->createObject("p");
  p.setLocalPosition({1, 2, 0});
  p.setLocalEulerAngles({0, 0, 90});
  p.setLocalScale({2, 2, 1});
  GameObject& c = rt->createObject("c", &p);
  c.setLocalPosition({1, 0, 0});
  const Vec3 w = c.position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 4, 1e-5);
  c.setPosition({0, 0, 0});
  const Vec3 l = c.localPosition();
  EXPECT_NEAR(l.x, -1, 1e-5);
  EXPECT_NEAR(l.y, 0.5f, 1e-5);
  EXPECT_NEAR(c.eulerAngles().z, 90, 1e-4);
}

}  // namespace
}  // namespace lr
