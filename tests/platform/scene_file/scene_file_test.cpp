/*
 * Checks the reading of scene files and build lists by writing JSON to temporary files and passing
 * them to SceneLoader directly or through the runtime. Broken texts come from a table and run
 * through one parameterised test, which wants the same message from validating and from loading,
 * and nothing left in the runtime. One good scene, kGoodScene, is shared by the tests of
 * validating, preparing, loading, tapping and scene changes, so an edit to it moves the numbers
 * they expect. The fixture registers the Probe component, whose fields and methods show what the
 * loader set and what the buttons called.
 */
#include "platform/scene/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scene/field_codec.h"
#include "support/runtime_fixture.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

namespace fs = std::filesystem;

// A component with a field of every type a scene file can set.
class Probe : public Behaviour {
  LR_COMPONENT(Probe)
 public:
  // The defaults differ from the values the good scene gives (2.5, -3, true, "hi"), so a field the
  // loader left alone fails its check.
  float speed = 0;
  int count = 0;
  bool on = false;
  std::string label;
  Vec2 size;
  Vec3 home;
  // The good scene names an object for lamp and writes null for none, so the pair covers a set
  // reference and an empty one.
  ObjectRef lamp, none;
  std::vector<ObjectRef> parts;

  // Starts at -1, which is neither the default speed nor the file's 2.5, so an awake() that never
  // ran can be told from one that ran before the fields were set.
  float speedAtAwake = -1;
  int pings = 0;
  std::vector<std::string> said;

  // Keeps the speed as it stood at this moment; reading speed after the load could not tell
  // whether it was set before or after awake().
  void awake() override { speedAtAwake = speed; }
  void ping() { ++pings; }
  // Takes a string, so a button that names it must give an argument, while one that names ping()
  // must not; the broken cases try both mistakes.
  void say(std::string_view s) { said.emplace_back(s); }
};

// The strings given here are the names a scene file uses under "fields" and "method", and the
// error messages quote them, so a renamed entry breaks both the JSON texts and the expected
// messages below.
const ClassInfo& Probe::info() {
  // Built once, on the first call, and kept until the process ends, so each fixture registers the
  // same description and the returned reference stays valid.
  static const ClassInfo ci = ClassBuilder<Probe>("probe")
                                  .field("speed", &Probe::speed)
                                  .field("count", &Probe::count)
                                  .field("on", &Probe::on)
                                  .field("label", &Probe::label)
                                  .field("size", &Probe::size)
                                  .field("home", &Probe::home)
                                  .field("lamp", &Probe::lamp)
                                  .field("none", &Probe::none)
                                  .field("parts", &Probe::parts)
                                  .method("ping", &Probe::ping)
                                  .method("say", &Probe::say)
                                  .build();
  return ci;
}

// Writes `text` to a file of its own for the running test and returns its path; the files
// go with the process's folder when it ends.
std::string writeFile(const std::string& name, const std::string& text) {
  // One folder serves the whole process: it is made on the first call and destroyed with the other
  // statics, so a path returned earlier in a test still works.
  static const test::TempDir root;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite and test name together keep tests apart, so two of them can both write "good.json".
  // Within one test, a second write under the same name replaces the first.
  std::string dirName = std::string("lr_scene_file_") + info->test_suite_name() + "_" + info->name();
  // Parameterised tests have slashes in both names, as in "Cases/BrokenSceneTest" and
  // "IsRefusedWithAMessageAndCreatesNothing/JsonSyntax"; with underscores each test gets one
  // folder directly under the root.
  for (char& c : dirName)
    if (c == '/') c = '_';
  const fs::path dir = root.path(dirName);
  // The name may hold folders of its own, such as "assets/scenes/build.json", so the parent of the
  // whole path is made and not just the test's folder.
  fs::create_directories((dir / name).parent_path());
  // Binary mode writes line ends and the invalid UTF-8 byte unchanged, which the line and column
  // numbers in the expected messages rely on. The temporary stream closes at the end of the
  // statement, so the file is complete before its path is returned.
  std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / name).string();
}

// The class list that receives Probe is also the one the tests hand to SceneLoader::validate, so
// checking a file without loading it knows the same fields and methods.
class SceneFileTest : public test::RuntimeFixture {
 protected:
  SceneFileTest() {
    classes.add(Probe::info());
    makeRuntime();
  }

  // Returns the nth object of that name, counted from 0 in the runtime's own order. It does not
  // check that the name is unique: in the good scene only("lamp") is the one at [1, 2, -1] and
  // only("lamp", 1) the one at [9, 9].
  GameObject& only(const std::string& name, int nth = 0) {
    GameObject* found = nullptr;
    rt->forEachObject([&](GameObject& o) {
      // The count goes down only on a matching name, since && stops before it otherwise. After the
      // hit it is negative, so later objects of the same name cannot replace the one found.
      if (o.name() == name && nth-- == 0) found = &o;
    });
    // Throwing ends the test with the missing name in its report, and callers can use the
    // reference without a check.
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
};

// ---------------------------------------------------------------- broken files

struct BrokenCase {
  // Also the file's name and the last part of the test's name, so it must be unique in the table
  // and made of letters, digits or underscores, as GoogleTest demands.
  std::string name;
  std::string text;
  std::string expected;  // fragment of the message, after "FILE"
};
// GoogleTest finds this overload by argument lookup and prints a case by its name alone, not by
// its whole JSON text and raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Wraps objects into a scene with one collection "c" holding "a" and "b".
std::string scene(const std::string& objects, const std::string& extra = "") {
  // The extra text goes in front of the "objects" key, so it must be whole members with a trailing
  // comma, such as "version": 2 followed by a comma. Left empty, it adds nothing.
  return R"({"name": "t", "collections": {"c": [{"name": "a"}, {"name": "b"}]}, )" + extra +
         R"("objects": )" + objects + "}";
}

// Makes a chain of objects, each the only child of the one before, the innermost with an empty
// child list. The first loop opens the levels and the second closes them, so nested(65) is one
// level more than the 64 the message allows.
std::string nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return scene("[" + s + "]");
}

// Each case breaks one thing in a scene that is otherwise complete, so the fragment it expects
// names that mistake and where it sits: the top key, the object's path, the part and the field.
std::vector<BrokenCase> brokenCases() {
  return {
      {"JsonSyntax", "{\n  \"name\": \"t\",\n  \"objects\": [,]\n}", ":3:15: syntax error while parsing value - unexpected ','"},
      {"JsonTruncated", "{\"name\": \"t\",\n", ":2:1: syntax error"},
      {"JsonEmpty", "", ":1:1: syntax error"},
      {"JsonBadUtf8", "{\"name\": \"caf\xff\"}", ":1:14: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"caf?'"},
      {"NotAnObject", "[]", ": expected an object"},
      {"UnknownTopKey", scene("[]", R"("version": 2, )"), R"(: unknown key "version" (expected one of: name, collections)"},
      {"MissingName", R"({"objects": []})", R"(: field "name": missing)"},
      {"MissingObjects", R"({"name": "t"})", R"(: field "objects": missing)"},
      {"ObjectsNotAList", R"({"name": "t", "objects": {}})", R"(: field "objects": expected a list)"},
      {"CollectionNotAList", R"({"name": "t", "collections": {"c": {}}, "objects": []})",
       R"(: collection "c": expected a list of sprites)"},
      // Control characters in a quoted name are written escaped; nothing after a NUL is lost.
      {"NulInAName", scene(R"([{"name": "a\u0000b\nc", "tag": 1}])"), R"(object "a\u0000b\nc" field "tag": expected a string)"},
      {"DuplicateSprite", R"({"name": "t", "collections": {"c": [{"name": "a"}, {"name": "a"}]}, "objects": []})",
       R"(: collection "c" sprite "a" field "name": two sprites named "a")"},
      {"BadShape", R"({"name": "t", "collections": {"c": [{"name": "a", "shape": "star"}]}, "objects": []})",
       R"(sprite "a" field "shape": expected one of: rect, roundrect, ellipse)"},
      {"BadHexColor", R"({"name": "t", "collections": {"c": [{"name": "a", "color": "#12345"}]}, "objects": []})",
       R"(sprite "a" field "color": expected "#rrggbb")"},
      {"ColorChannelRange", scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a", "color": [2, 0, 0]}}])"),
       R"(: object "o" sprite field "color": colour channels must be between 0 and 1)"},
      {"PathTooShort", scene("[]", R"("paths": {"go": [[0, 0, 0]]}, )"), R"(: path "go": expected at least 2 item(s))"},
      {"PathBadPoint", scene("[]", R"("paths": {"go": [[0, 0], [1, "x"]]}, )"),
       R"(: path "go": item 1: expected [x, y] or [x, y, z])"},
      {"PathsDifferInCase", scene("[]", R"("paths": {"Go": [[0, 0], [1, 1]], "go": [[0, 0], [1, 1]]}, )"),
       R"(: field "paths": paths "Go" and "go" differ only in case)"},
      {"CameraHeight", scene("[]", R"("camera": {"halfHeight": 0}, )"),
       R"(: camera field "halfHeight": must be greater than 0)"},
      {"ObjectNotAnObject", scene("[3]"), R"(: object "[0]": expected an object)"},
      {"ObjectWithoutName", scene(R"([{"tag": "x"}])"), R"(: object "[0]" field "name": missing)"},
      {"UnknownObjectKey", scene(R"([{"name": "o", "colour": 1}])"), R"(: object "o": unknown key "colour")"},
      {"UnknownSpriteKey", scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a", "tint": 1}}])"),
       R"(: object "o" sprite: unknown key "tint")"},
      {"PositionType", scene(R"([{"name": "o", "position": "up"}])"),
       R"(: object "o" field "position": expected [x, y] or [x, y, z])"},
      {"RotationType", scene(R"([{"name": "o", "rotation": [1, 2]}])"),
       R"(: object "o" field "rotation": expected z degrees or [x, y, z])"},
      {"NumberOutOfRange", scene(R"([{"name": "o", "scale": 1e39}])"), R"(: object "o" field "scale": number out of range)"},
      {"ActiveType", scene(R"([{"name": "o", "active": 1}])"), R"(: object "o" field "active": expected true or false)"},
      {"UnknownCollection", scene(R"([{"name": "o", "sprite": {"collection": "x", "sprite": "a"}}])"),
       R"(: object "o" sprite field "collection": no collection named "x")"},
      {"MissingSprite", scene(R"([{"name": "p", "children": [{"name": "o", "sprite": {"collection": "c", "sprite": "lampx"}}]}])"),
       R"(: object "p/o" sprite field "sprite": no sprite named "lampx" in collection "c")"},
      {"ImageSpriteWithoutCollection", scene(R"([{"name": "o", "image": {"sprite": "a"}}])"),
       R"(: object "o" image field "collection": missing)"},
      {"FillRange", scene(R"([{"name": "o", "image": {"fill": 1.5}}])"),
       R"(: object "o" image field "fill": must be between 0 and 1)"},
      {"OrderNotInteger", scene(R"([{"name": "o", "text": {"order": 1.5}}])"),
       R"(: object "o" text field "order": expected an integer)"},
      {"AlignUnknown", scene(R"([{"name": "o", "text": {"align": "middle"}}])"),
       R"(: object "o" text field "align": expected one of: left, center, right)"},
      {"AudioWithoutClip", scene(R"([{"name": "o", "audio": {"loop": true}}])"), R"(: object "o" audio field "clip": missing)"},
      {"ParticlesNoColors", scene(R"([{"name": "o", "particles": {"colors": []}}])"),
       R"(: object "o" particles field "colors": expected at least 1 item(s))"},
      {"ParticlesNegativeBurst", scene(R"([{"name": "o", "particles": {"burst": -1}}])"),
       R"(: object "o" particles field "burst": must not be negative)"},
      {"AnimatorWithoutSprite", scene(R"([{"name": "o", "animator": {"clips": {}}}])"),
       R"(: object "o" animator: needs a sprite on the same object)"},
      {"AnimatorFrameMissing",
       scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a"},
                  "animator": {"clips": {"go": {"frames": ["a", "z"]}}}}])"),
       R"(: object "o" animator clip "go" field "frames": item 1: no sprite named "z" in collection "c")"},
      {"AnimatorFps",
       scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a"},
                  "animator": {"clips": {"go": {"frames": ["a"], "fps": 0}}}}])"),
       R"(: object "o" animator clip "go" field "fps": must be greater than 0)"},
      {"AnimatorDefaultMissing",
       scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a"},
                  "animator": {"clips": {"go": {"frames": ["a"]}}, "default": "og"}}])"),
       R"(: object "o" animator field "default": no clip named "og")"},
      {"AnimatorPlayWithoutDefault",
       scene(R"([{"name": "o", "sprite": {"collection": "c", "sprite": "a"},
                  "animator": {"clips": {"go": {"frames": ["a"]}}, "playOnStart": true}}])"),
       R"(: object "o" animator field "playOnStart": needs a default clip)"},
      {"UnknownMaterial", scene(R"([{"name": "o", "material": "m"}])"), R"(: object "o" field "material": no material named "m")"},
      {"PersistentChild", scene(R"([{"name": "p", "children": [{"name": "o", "persistent": true}]}])"),
       R"(: object "p/o" field "persistent": only root objects can be persistent)"},
      {"TooDeep", nested(65), "objects are nested deeper than 64 levels"},
      {"TapMethodMissing", scene(R"([{"name": "o", "components": [{"class": "probe"}], "tapButton": {"method": "pingg"}}])"),
       R"(: object "o" tapButton field "method": no component of object "o" has a method "pingg")"},
      {"TapTargetMissing", scene(R"([{"name": "o", "tapButton": {"target": "ctlx", "method": "ping"}}])"),
       R"(: object "o" tapButton field "target": no object named "ctlx")"},
      {"TapArgumentToPlainMethod",
       scene(R"([{"name": "o", "components": [{"class": "probe"}], "tapButton": {"method": "ping", "argument": "x"}}])"),
       R"(: object "o" tapButton field "method": method "ping" of class "probe" takes no argument)"},
      {"ButtonMethodNeedsArgument",
       scene(R"([{"name": "c", "components": [{"class": "probe"}]}, {"name": "o", "button": {"target": "c", "method": "say"}}])"),
       R"(: object "o" button field "method": method "say" of class "probe" needs an argument)"},
      {"UnknownClass", scene(R"([{"name": "o", "components": [{"class": "nosuch"}]}])"),
       R"(: object "o" component "nosuch": unknown class)"},
      {"ComponentWithoutClass", scene(R"([{"name": "o", "components": [{"fields": {}}]}])"),
       R"(: object "o" component [0] field "class": missing)"},
      {"UnknownField", scene(R"([{"name": "o", "components": [{"class": "probe", "fields": {"speeed": 1}}]}])"),
       R"(: object "o" component "probe" field "speeed": class "probe" has no such field)"},
      {"FieldWrongType", scene(R"([{"name": "o", "components": [{"class": "probe", "fields": {"speed": "fast"}}]}])"),
       R"(: object "o" component "probe" field "speed": expected a number)"},
      {"FieldIntRange", scene(R"([{"name": "o", "components": [{"class": "probe", "fields": {"count": 3000000000}}]}])"),
       R"(: object "o" component "probe" field "count": integer out of range)"},
      {"FieldVec3", scene(R"([{"name": "o", "components": [{"class": "probe", "fields": {"home": [1, 2]}}]}])"),
       R"(: object "o" component "probe" field "home": expected [x, y, z])"},
      {"MissingReference",
       scene(R"([{"name": "menu", "children": [{"name": "d", "children": [{"name": "yes",
                  "components": [{"class": "probe", "fields": {"lamp": "lampx"}}]}]}]}])"),
       R"(: object "menu/d/yes" component "probe" field "lamp": no object named "lampx")"},
      {"MissingReferenceInList",
       scene(R"([{"name": "o", "components": [{"class": "probe", "fields": {"parts": ["o", "zz"]}}]}])"),
       R"(: object "o" component "probe" field "parts": item 1: no object named "zz")"},
  };
}

// The parameter comes in through WithParamInterface because the fixture already derives from a
// plain test class; this way the broken cases run with the same Probe and runtime as the other
// tests.
class BrokenSceneTest : public SceneFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Runs the file through both entrances, validate, which returns the error, and load, which throws
// it, and then looks at what the runtime holds.
TEST_P(BrokenSceneTest, IsRefusedWithAMessageAndCreatesNothing) {
  const BrokenCase& c = GetParam();
  const std::string path = writeFile(c.name + ".json", c.text);

  const std::optional<SceneError> err = SceneLoader::validate(path, classes);
  // Fatal on purpose: the lines below read through err, which must hold a value.
  ASSERT_TRUE(err.has_value());
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with the path".
  EXPECT_EQ(err->message.rfind(path, 0), 0u) << err->message;
  EXPECT_NE(err->message.find(c.expected), std::string::npos) << err->message;

  LoadedScene out;
  try {
    SceneLoader::load(*rt, path, out);
    // Reached only if load returns. The failure does not end the test, so the checks of the
    // runtime below still run and show what was created.
    ADD_FAILURE() << "load did not throw";
  } catch (const SceneError& e) {
    // Whole messages are compared here, not fragments, so the two entrances cannot drift apart in
    // wording or in which mistake they report first.
    EXPECT_EQ(e.message, err->message);
  }
  EXPECT_EQ(rt->objectCount(), 0u);
  // Matters for the cases that define a path "go", such as PathBadPoint and PathsDifferInCase: a
  // refused file must not leave a path in the tween engine.
  EXPECT_FALSE(rt->tweens().findPath("go"));
}

// The last argument names each test after its case, so a single one can be picked with a filter
// on, say, JsonSyntax.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenSceneTest, ::testing::ValuesIn(brokenCases()),
                         [](const auto& p) { return p.param.name; });

TEST_F(SceneFileTest, MissingFileIsAnError) {
  const std::string path = (fs::path(::testing::TempDir()) / "lr_no_such_scene.json").string();
  const auto err = SceneLoader::validate(path, classes);
  ASSERT_TRUE(err.has_value());
  // A file that cannot be found has no position to report, so the message is compared whole: the
  // path and the reason.
  EXPECT_EQ(err->message, path + ": no such file");
}

// ---------------------------------------------------------------- a good file

const char* kGoodScene = R"({
  "name": "good",
  "collections": {
    "props": [
      {"name": "lamp", "size": [2, 1], "color": "#ff8000", "shape": "ellipse"},
      {"name": "lampOn", "size": [2, 1], "color": [1, 1, 0.5]},
      {"name": "button", "size": [1.5, 0.5], "pivot": [0, 0], "image": "art/button.png", "shape": "roundrect"}
    ]
  },
  "materials": {"stripes": {"texture": "art/stripes.png", "tiling": [4, 1]}},
  "paths": {"Go": [[0, 0], [1, 2, 0], [3, 1]]},
  "camera": {"center": [1, 0.5], "halfHeight": 4},
  "objects": [
    {"name": "ctl", "persistent": true, "components": [{"class": "probe", "fields": {
        "speed": 2.5, "count": -3, "on": true, "label": "hi", "size": [1, 2], "home": [1, 2, 3],
        "lamp": "lamp", "parts": ["lamp", "sub", "lamp"], "none": null}}]},
    {"name": "lamp", "tag": "light", "position": [1, 2, -1], "rotation": 30, "scale": 2,
     "sprite": {"collection": "props", "sprite": "lamp", "color": "#ffffff80", "order": 5, "flipX": true},
     "animator": {"clips": {"blink": {"frames": ["lamp", "lampOn"], "fps": 4, "loop": true}},
                  "default": "blink", "playOnStart": true},
     "material": "stripes",
     "tapButton": {"method": "ping"},
     "components": [{"class": "probe"}],
     "children": [
       {"name": "sub", "position": [0.5, 0, 0], "active": false, "material": "stripes",
        "text": {"text": "Hello", "size": 0.4, "align": "left", "color": "#000000"}},
       {"name": "btn", "position": [3, 0], "sprite": {"collection": "props", "sprite": "button"},
        "tapButton": {"target": "ctl", "method": "say", "argument": "yes", "enabled": false}}
     ]},
    {"name": "lamp", "position": [9, 9]},
    {"name": "fx", "particles": {"preset": "stars", "burst": 5, "colors": ["#ff0000", [0, 1, 0, 0.5]]},
     "audio": {"clip": "ding", "length": 0.5, "volume": 0.8}},
    {"name": "ui", "position": [-6, -3],
     "image": {"collection": "props", "sprite": "button", "fill": 0.25, "fillMethod": "radial", "enabled": false},
     "button": {"target": "ctl", "method": "say", "argument": "ui", "interactable": false}},
    {"name": "zone", "position": [-6, 3], "collider": {"size": [3, 1], "trigger": true}}
  ]
})";

TEST_F(SceneFileTest, GoodFileValidates) {
  const auto err = SceneLoader::validate(writeFile("good.json", kGoodScene), classes);
  // The message is streamed only when the check fails, which is when err holds a value, so reading
  // through it is sound here.
  EXPECT_FALSE(err.has_value()) << err->message;
}

// A loading scene has the next scene's pictures got ready: the same list its load takes up,
// found without making anything; a broken file or an index not in the build asks for none
// and says nothing (the load reports them).
TEST_F(SceneFileTest, PreparingASceneNamesItsPicturesAndCreatesNothing) {
  const std::string good = writeFile("good.json", kGoodScene);
  // One picture comes from a sprite of the collection and one from the material. Two objects use
  // the material "stripes", yet its texture is expected once.
  const std::vector<std::string> expected{"art/button.png", "art/stripes.png"};
  EXPECT_EQ(SceneLoader::pictures(good, classes), expected);
  rt->setBuildScenes({{"good", good}, {"broken", writeFile("broken.json", R"({"name": "broken", "objects": 3})")}});
  rt->prepareScene(0);
  EXPECT_EQ(host.lastPrepared(), expected);
  int objects = 0;
  rt->forEachObject([&](GameObject&) { ++objects; });
  EXPECT_EQ(objects, 0);

  // Index 1 is the broken file, 2 is just past the end of the two entries and -1 lies before the
  // start. The host must still show the list from scene 0, so none of them may replace it with
  // another or an empty one.
  for (int index : {1, 2, -1}) {
    rt->prepareScene(index);
    EXPECT_EQ(host.lastPrepared(), expected) << index;
  }
  // Asked directly, the loader does throw on the broken file; it is prepareScene that keeps this
  // quiet, as the empty error log on the next line confirms.
  EXPECT_THROW(SceneLoader::pictures(rt->buildScenes()[1].file, classes), SceneError);
  EXPECT_TRUE(host.errorLines().empty());

  LoadedScene out;
  // The real load must arrive at the same list in the same order, or the pictures got ready
  // beforehand would not be the ones the scene takes up.
  SceneLoader::load(*rt, good, out);
  EXPECT_EQ(out.pictures(), expected);
}

TEST_F(SceneFileTest, GoodFileLoadsObjectsPartsAndComponents) {
  LoadedScene out;
  SceneLoader::load(*rt, writeFile("good.json", kGoodScene), out);
  EXPECT_EQ(out.name, "good");

  std::vector<std::string> order;
  rt->forEachObject([&](GameObject& o) { order.push_back(o.name()); });
  // A parent comes before its children and siblings keep the file's order, so the second "lamp"
  // follows "sub" and "btn", the children of the first.
  EXPECT_EQ(order, (std::vector<std::string>{"ctl", "lamp", "sub", "btn", "lamp", "fx", "ui", "zone"}));

  // Component fields, set before awake; references resolve to the first object of a name.
  GameObject& ctl = only("ctl");
  GameObject& lamp = only("lamp");
  GameObject& sub = only("sub");
  const Probe& p = ctl.component<Probe>();
  EXPECT_EQ(p.speedAtAwake, 2.5f);
  EXPECT_EQ(p.count, -3);
  EXPECT_TRUE(p.on);
  EXPECT_EQ(p.label, "hi");
  EXPECT_EQ(p.size, (Vec2{1, 2}));
  EXPECT_EQ(p.home, (Vec3{1, 2, 3}));
  // Two objects are called "lamp"; the ids show that the reference went to the first.
  EXPECT_EQ(p.lamp.id, lamp.id());
  EXPECT_FALSE(p.none);
  ASSERT_EQ(p.parts.size(), 3u);
  EXPECT_EQ(p.parts[0].id, lamp.id());
  EXPECT_EQ(p.parts[1].id, sub.id());
  // A name repeated in the list stays repeated, at its own place: lamp, sub, lamp.
  EXPECT_EQ(p.parts[2].id, lamp.id());

  // Transform, local to the parent.
  EXPECT_EQ(lamp.tag(), "light");
  // A single number for rotation turns about z only, while a single number for scale applies to
  // all three axes: 30 gives (0, 0, 30) and 2 gives (2, 2, 2).
  EXPECT_EQ(lamp.localEulerAnglesRaw(), (Vec3{0, 0, 30}));
  EXPECT_EQ(lamp.localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(sub.parent(), &lamp);
  // The child sits at (0.5, 0) in its parent: scale 2 makes that (1, 0), the turn by 30 degrees
  // about (0.866, 0.5), and the lamp's own (1, 2) brings it to about (1.866, 2.5).
  EXPECT_NEAR(sub.position().x, 1 + 2 * 0.5f * std::cos(30 * kDegToRad), 1e-5);
  EXPECT_NEAR(sub.position().y, 2 + 2 * 0.5f * std::sin(30 * kDegToRad), 1e-5);
  EXPECT_FALSE(sub.activeSelf());
  EXPECT_TRUE(lamp.activeSelf());

  // Sprite parts point at the scene's collection; materials are shared.
  ASSERT_TRUE(lamp.sprite);
  EXPECT_EQ(lamp.sprite->owner, &lamp);
  EXPECT_EQ(lamp.sprite->collection, out.collection("props"));
  EXPECT_EQ(lamp.sprite->spriteName(), "lamp");
  // The fourth pair of hex digits is alpha: 80 is 128, so 128 / 255, about 0.502.
  EXPECT_EQ(lamp.sprite->color, (Color{1, 1, 1, 128 / 255.0f}));
  EXPECT_EQ(lamp.sprite->sortingOrder, 5);
  EXPECT_TRUE(lamp.sprite->flipX);
  // The definition keeps its own "#ff8000", with alpha 1 because none is given; the colour set on
  // the object does not write through to the shared sprite.
  EXPECT_EQ(lamp.sprite->def()->color, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(lamp.sprite->def()->shape, SpriteShape::Ellipse);
  EXPECT_EQ(lamp.material, out.material("stripes"));
  EXPECT_EQ(sub.material, lamp.material);
  EXPECT_EQ(lamp.material->tiling, (Vec2{4, 1}));
  ASSERT_TRUE(lamp.animator);
  // No frame has run yet, so playOnStart has to take effect during the load itself.
  EXPECT_TRUE(lamp.animator->isPlaying());

  // Colliders made for buttons take the picture's size and centre.
  ASSERT_TRUE(lamp.collider);
  EXPECT_EQ(lamp.collider->size, (Vec2{2, 1}));
  EXPECT_EQ(lamp.collider->offset, (Vec2{0, 0}));
  GameObject& btn = only("btn");
  ASSERT_TRUE(btn.collider);
  EXPECT_EQ(btn.collider->size, (Vec2{1.5f, 0.5f}));
  // The pivot [0, 0] puts the object at the picture's corner, so the centre lies half of 1.5 by
  // 0.5 away, at (0.75, 0.25). The lamp's sprite gives no pivot and its offset is zero.
  EXPECT_EQ(btn.collider->offset, (Vec2{0.75f, 0.25f}));
  EXPECT_EQ(btn.tapButton->target.id, ctl.id());
  EXPECT_FALSE(btn.tapButton->enabled());
  EXPECT_TRUE(btn.tapButton->hasArgument);
  EXPECT_EQ(btn.tapButton->argument, "yes");
  // The file names no target for this button, and the loader leaves it empty instead of filling in
  // the lamp.
  EXPECT_FALSE(lamp.tapButton->target);
  EXPECT_TRUE(lamp.tapButton->enabled());

  ASSERT_TRUE(sub.text);
  EXPECT_EQ(sub.text->text(), "Hello");
  EXPECT_EQ(sub.text->size, 0.4f);
  EXPECT_EQ(sub.text->align, "left");
  EXPECT_EQ(sub.text->color, (Color{0, 0, 0, 1}));

  GameObject& fx = only("fx");
  ASSERT_TRUE(fx.particles && fx.audio);
  EXPECT_EQ(fx.particles->preset, "stars");
  EXPECT_EQ(fx.particles->burst, 5);
  EXPECT_EQ(fx.particles->colors, (std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 0.5f}}));
  // A setting the file leaves out keeps the default of a freshly made ParticleSystem, so this
  // check follows when that default changes.
  EXPECT_EQ(fx.particles->lifetime, ParticleSystem{}.lifetime);
  EXPECT_EQ(fx.audio->clip, "ding");
  EXPECT_EQ(fx.audio->volume, 0.8f);
  EXPECT_EQ(fx.audio->owner, &fx);
  // Without a button or a "collider" entry an object gets no collider.
  EXPECT_FALSE(fx.collider);

  GameObject& ui = only("ui");
  ASSERT_TRUE(ui.image && ui.button && ui.collider);
  EXPECT_EQ(ui.image->fillAmount(), 0.25f);
  EXPECT_EQ(ui.image->fillMethod, FillMethod::Radial);
  EXPECT_FALSE(ui.image->enabled());
  EXPECT_FALSE(ui.button->interactable());
  EXPECT_EQ(ui.button->target.id, ctl.id());
  // A plain button takes its collider from the image, just as a tapButton does from the sprite:
  // 1.5 by 0.5 is the size of "button".
  EXPECT_EQ(ui.collider->size, (Vec2{1.5f, 0.5f}));

  GameObject& zone = only("zone");
  ASSERT_TRUE(zone.collider);
  EXPECT_EQ(zone.collider->size, (Vec2{3, 1}));
  EXPECT_TRUE(zone.collider->isTrigger);

  // Paths reach the tween engine (found without regard to case); the camera is the scene's.
  const PathId go = rt->tweens().findPath("go");
  ASSERT_TRUE(go);
  // Points written with two numbers get z 0, so [0, 0] and [3, 1] compare equal to full points.
  EXPECT_EQ(rt->tweens().pathPoints(go), (std::vector<Vec3>{{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}));
  EXPECT_EQ(rt->camera().center, (Vec2{1, 0.5f}));
  EXPECT_EQ(rt->camera().halfHeight, 4.0f);
}

TEST_F(SceneFileTest, TapOnALoadedButtonCallsItsMethod) {
  LoadedScene out;
  SceneLoader::load(*rt, writeFile("good.json", kGoodScene), out);
  GameObject& lamp = only("lamp");
  // Press and release each get a frame of their own, so the runtime sees the pointer go down and
  // then come up. The button has no target, so the call must land on the lamp's own probe, and
  // exactly once.
  pointer(lamp.position(), true);
  frames(1);
  pointer(lamp.position(), false);
  frames(1);
  EXPECT_EQ(lamp.component<Probe>().pings, 1);
}

TEST_F(SceneFileTest, PersistentObjectsSurviveTheNextScene) {
  const std::string good = writeFile("good.json", kGoodScene);
  const std::string other = writeFile("other.json", R"({"name": "other", "objects": [{"name": "o"}]})");
  rt->setBuildScenes({{"good", good}, {"other", other}});
  rt->LoadScene(0);
  ASSERT_TRUE(rt->fatalError().empty()) << rt->fatalError();
  rt->LoadScene(1);
  frames(1);
  ASSERT_TRUE(rt->fatalError().empty()) << rt->fatalError();
  EXPECT_NE(rt->tryFind("ctl"), nullptr);
  EXPECT_NE(rt->tryFind("o"), nullptr);
  EXPECT_EQ(rt->tryFind("lamp"), nullptr);
  // Only "ctl", marked persistent, and the new scene's "o" remain; the count also catches objects
  // that a search by name would miss, such as a leftover child.
  EXPECT_EQ(rt->objectCount(), 2u);
  // The path belonged to the first scene and goes with it, although one of that scene's objects
  // lives on.
  EXPECT_FALSE(rt->tweens().findPath("go"));
}

// ---------------------------------------------------------------- build list

TEST_F(SceneFileTest, BuildListResolvesFilesAgainstTheAssets) {
  const std::string list = writeFile("assets/scenes/build.json",
                                     R"({"scenes": [{"name": "menu", "file": "scenes/menu.json"},
                                                    {"name": "s1", "file": "scenes/../scenes/s1.json"}]})");
  // Two steps up from assets/scenes/build.json is the assets folder. Only that folder is passed
  // on, so the list is looked for at scenes/build.json inside it by default.
  const fs::path assets = fs::path(list).parent_path().parent_path();
  const auto scenes = SceneLoader::loadBuildList(assets.string());
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].name, "menu");
  // Neither scene file was written, so reading the list does not ask whether the files exist.
  EXPECT_EQ(scenes[0].file, (assets / "scenes/menu.json").string());
  EXPECT_EQ(scenes[1].name, "s1");
  // The detour through ".." is gone from the result, so the path comes out in its plain form.
  EXPECT_EQ(scenes[1].file, (assets / "scenes/s1.json").string());
}

TEST_F(SceneFileTest, BrokenBuildListsAreErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"scenes": []})", R"(: field "scenes": the build lists no scenes)"},
      {R"({"scene": []})", R"(: unknown key "scene")"},
      {R"({"scenes": [{"name": "a", "file": "a.json"}, {"name": "a", "file": "b.json"}]})",
       R"(: scene 1 field "name": two scenes named "a")"},
      {R"({"scenes": [{"name": "a", "file": 3}]})", R"(: scene 0 field "file": expected a string)"},
      {R"({"scenes": [{"name": "a"}]})", R"(: scene 0 field "file": missing)"},
      {"{\"scenes\": [\n", ":2:1: syntax error"},
  };
  // Each round overwrites the same build.json, and the message must begin with that file's path
  // and name the entry by its index, counted from 0.
  for (const auto& [text, expected] : cases) {
    const std::string list = writeFile("build.json", text);
    try {
      SceneLoader::loadBuildList(fs::path(list).parent_path().string(), "build.json");
      // Names the accepted text, since all the cases share one test and one file name.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const SceneError& e) {
      EXPECT_EQ(e.message.rfind(list, 0), 0u) << e.message;
      EXPECT_NE(e.message.find(expected), std::string::npos) << e.message;
    }
  }
  // A list that does not exist raises the same exception type as a broken one, so callers need
  // only one handler.
  EXPECT_THROW(SceneLoader::loadBuildList(::testing::TempDir(), "lr_no_such_build.json"), SceneError);
}

// The shipped build list and the demo scene that stands in for scene 0.
TEST_F(SceneFileTest, ShippedBuildListAndDemoSceneAreValid) {
  const auto scenes = SceneLoader::loadBuildList(LR_ASSETS_DIR);
  ASSERT_FALSE(scenes.empty());
  // Reading the list leaves open whether its files are there, so that is checked here, for each
  // entry; their contents are not validated by this loop.
  for (const SceneEntry& e : scenes) EXPECT_TRUE(fs::is_regular_file(e.file)) << e.file;
  const auto err = SceneLoader::validate(std::string(LR_ASSETS_DIR) + "/scenes/demo.json", classes);
  EXPECT_FALSE(err.has_value()) << err->message;
}

}  // namespace
}  // namespace lr
