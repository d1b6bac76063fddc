// The runner in this process, with a component class registered, so scripted input can be
// watched arriving in the game (tests/data/headless_run).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "hosts/headless/runner.h"
#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

using nlohmann::json;

// Writes every pointer and back-key edge it sees as a log line; "next" loads scene 1 and
// "leave" quits.
class input_log : public Behaviour {
  LR_COMPONENT(input_log)
 public:
  // Being static, the hook is shared by every instance and outlives the test that sets it, so that
  // test must clear it again.
  static inline std::function<void()> beforeNext;

  void update() override {
    if (rt().backKeyDown()) rt().info("back down");
    if (rt().backKeyUp()) rt().info("back up");
  }
  void onPointerDown() override { pointer("down"); }
  void onPointerDrag() override { pointer("drag"); }
  void onPointerUp() override { pointer("up"); }
  // The hook runs before the load is requested, which gives a test the chance to change the
  // scene's file first.
  void next() {
    if (beforeNext) beforeNext();
    rt().LoadScene(1);
  }
  void leave() { rt().Quit(); }

 private:
  // The %g format drops trailing zeros, so a position of (4, 2) is logged as "down 4 2"; the
  // expected lists rely on that form.
  void pointer(const char* what) {
    const Vec3 p = rt().pointerWorld();
    char line[64];
    std::snprintf(line, sizeof line, "%s %g %g", what, static_cast<double>(p.x), static_cast<double>(p.y));
    rt().info(line);
  }
};

// The description is built on the first call and kept for the life of the process, so the returned
// reference stays valid. The method names given here are the ones that show up in the trace's
// "call" events.
const ClassInfo& input_log::info() {
  static const ClassInfo ci =
      ClassBuilder<input_log>("input_log").method("next", &input_log::next).method("leave", &input_log::leave).build();
  return ci;
}

struct RunFixture : ::testing::Test {
  RunFixture() {
    classes.add(input_log::info());
    options.headless = true;
    options.assetsDir = std::string(LR_TEST_DATA_DIR) + "/headless_run";
    options.trace = dir.path("trace.jsonl");
  }

  // Returns the runner's exit code. Options must be set before the call, and the script option is
  // overwritten by it.
  int run(const std::string& script) {
    options.script = dir.write("script.txt", script);
    return runHeadless(options, classes);
  }

  // Reads the file afresh on each call, so it is of use only after run(). A line that is not JSON
  // throws and fails the test.
  std::vector<json> trace() const {
    std::vector<json> lines;
    std::ifstream in(options.trace);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }

  // "FRAME TEXT" of every event `ev`, with `key` as the text.
  std::vector<std::string> list(const std::string& ev, const std::string& key) const {
    std::vector<std::string> out;
    for (const json& j : trace())
      if (j["ev"] == ev) out.push_back(std::to_string(j["frame"].get<int>()) + " " + j.value(key, ""));
    return out;
  }

  test::TempDir dir;
  ClassRegistry classes;
  RunnerOptions options;
};

TEST_F(RunFixture, PointerAndKeyCommandsArriveInTheirFrames) {
  // The run ends at 1.25 * 60 = frame 75, which is the last one in the expected list.
  options.untilTime = 1.25;
  // Lines out of time order on purpose: each runs in the first frame at or after its time.
  ASSERT_EQ(run("at 1 key back\n"
                "at 0.5 press 0.5 0.25\n"
                "at 0.6 move 1 -0.5\n"
                "at 0.7 release\n"
                "at 1.2 press pad\n"
                "at 1.22 move next\n"),
            0);
  std::vector<std::string> expect{"30 down 0.5 0.25"};
  // A held pointer reports a drag in every frame after the press, moved or not, until the move at
  // 0.6 s takes over in frame 36.
  for (int f = 31; f <= 35; ++f) expect.push_back(std::to_string(f) + " drag 0.5 0.25");
  for (int f = 36; f <= 41; ++f) expect.push_back(std::to_string(f) + " drag 1 -0.5");
  expect.push_back("42 up 1 -0.5");
  expect.push_back("60 back down");
  // The script has only one key command: the release follows by itself a frame later.
  expect.push_back("61 back up");
  // Commands also accept an object's name in place of coordinates; "pad" stands at 0 0 and "next"
  // at 4 2.
  expect.push_back("72 down 0 0");
  expect.push_back("73 drag 0 0");
  // 1.22 * 60 is 73.2, so the move waits for frame 74 and frame 73 still drags at the old place.
  expect.push_back("74 drag 4 2");
  expect.push_back("75 drag 4 2");
  EXPECT_EQ(list("log", "text"), expect);
  EXPECT_TRUE(list("error", "text").empty());
}

TEST_F(RunFixture, TapCallsTheButtonAndUntilSceneStopsAtTheNewScene) {
  options.untilScene = 1;
  ASSERT_EQ(run("at 0.5 tap next\n"), 0);
  // The tap is due in frame 30 and the button's method is called one frame later. The new scene
  // becomes active in that same frame, which ends the run.
  EXPECT_EQ(list("call", "method"), (std::vector<std::string>{"31 next"}));
  EXPECT_EQ(list("scene", "name"), (std::vector<std::string>{"0 pad", "31 end"}));
  EXPECT_EQ(trace().back()["frame"], 31);
}

TEST_F(RunFixture, QuitEndsTheRun) {
  ASSERT_EQ(run("at 0.25 tap exit\n"), 0);
  // 0.25 s is frame 15, and the tap again takes effect in the frame after.
  EXPECT_EQ(list("quit", "ev"), (std::vector<std::string>{"16 quit"}));
  EXPECT_EQ(trace().back()["frame"], 16);
}

TEST_F(RunFixture, TapOnAMissingObjectIsAnErrorInTheTrace) {
  options.untilTime = 0.5;
  ASSERT_EQ(run("\nat 0.1 tap ghost\n"), 0);
  EXPECT_EQ(list("error", "text"), (std::vector<std::string>{"5 script line 2: no object named \"ghost\""}));
}

// A scene file that breaks after the start-up check fails its load during the run.
TEST_F(RunFixture, SceneThatFailsToLoadDuringTheRunEndsIt) {
  // The assets are copied because the test overwrites one of them. The copy must be made before
  // assetsDir is pointed at it, as that option is still the source here.
  std::filesystem::copy(options.assetsDir, dir.path("assets"), std::filesystem::copy_options::recursive);
  options.assetsDir = dir.path("assets");
  // The file is broken only when the button is tapped, after the start-up check has passed on the
  // intact copy.
  input_log::beforeNext = [this] { dir.write("assets/scenes/end.json", "{\"name\": \"end\", \"objects\": 3}"); };
  testing::internal::CaptureStderr();
  const int code = run("at 0.5 tap next\n");
  const std::string err = testing::internal::GetCapturedStderr();
  // The hook holds this fixture's address, so it must not stay set once the test is over.
  input_log::beforeNext = nullptr;
  EXPECT_EQ(code, 2);
  // Printed once, naming the file.
  const size_t at = err.find("scenes/end.json: ");
  // Without a match, at + 1 would wrap round to 0 and the next check would search from the start.
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("scenes/end.json: ", at + 1), std::string::npos) << err;
  EXPECT_EQ(list("call", "method"), (std::vector<std::string>{"31 next"}));
  EXPECT_EQ(trace().back()["frame"], 31);
}

TEST_F(RunFixture, UntilSceneNeverReachedEndsAtTheTimeLimit) {
  options.untilScene = 1;
  options.fps = 10;
  // Code 1 tells a scene that was never reached apart from success (0) and from a failed load (2).
  EXPECT_EQ(run(""), 1);
}

}  // namespace
}  // namespace lr
