// The real window under a virtual X display, sound on SDL's dummy driver.
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hosts/native/png_io.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

const std::string kAssets = std::string(LR_TEST_DATA_DIR) + "/headless";

bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(dirs.substr(0, colon)) / program, ec)) return true;
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return false;
}

TEST(Window, WithoutADisplayExitsOneWithAHint) {
  test::TempDir home;
  const auto r = test::runProcess("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                                   "XDG_DATA_HOME=" + home.path("data"), LR_RUNNER_BIN, "--assets",
                                                   kAssets});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("no display; run with --headless for a window-less run"), std::string::npos) << r.err;
}

void expectDrawnPicture(const std::string& file) {
  std::string why;
  const auto image = readPng(file, why);
  ASSERT_TRUE(image) << why;
  EXPECT_EQ(image->width, 1024);
  EXPECT_EQ(image->height, 640);
  bool varied = false;
  for (size_t i = 4; i < image->pixels.size() && !varied; i += 4)
    varied = std::memcmp(&image->pixels[i], &image->pixels[0], 3) != 0;
  EXPECT_TRUE(varied) << "the window's picture is one flat colour";
}

// Runs the program with `env` before it (variables, then a wrapper) and `args` after it, with
// sound on the dummy driver and preferences kept in `dir`.
test::ProcessResult runWith(const test::TempDir& dir, const std::vector<std::string>& env,
                            const std::vector<std::string>& args) {
  std::vector<std::string> all{"SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.path("data")};
  all.insert(all.end(), env.begin(), env.end());
  all.push_back(LR_RUNNER_BIN);
  all.insert(all.end(), args.begin(), args.end());
  return test::runProcess("/usr/bin/env", all);
}

// Runs the window until 0.5 s of game time; the picture at 0.3 s must show the scene, and the
// run must end with exit code 0.
void runWindow(const std::vector<std::string>& env) {
  test::TempDir dir;
  const std::string shot = dir.path("window.png");
  const auto r = runWith(dir, env, {"--assets", kAssets, "--until-time", "0.5", "--screenshot", "0.3:" + shot});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  expectDrawnPicture(shot);
}

// A real X window. The X11 client libraries SDL unloads at exit leave leak reports that name no
// module, so leak checks are off here; the window-less run below keeps them on.
const std::vector<std::string> kXvfb{"LSAN_OPTIONS=detect_leaks=0", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24"};

TEST(Window, OpensDrawsAndClosesWithExitZero) {
  if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  runWindow(kXvfb);
}

std::vector<nlohmann::json> readTrace(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The game in a window with the real assets, a script of input and a trace; the script's
// commands reach the game as mouse and key events through the window's event queue.
struct ScriptedCase {
  const char* name;
  const char* script;
  const char* untilTime;
  std::vector<int> scenes;    // scene indexes in the order they opened
  bool dialogMovesIn;         // a move of the exit dialog "d" was asked for
  std::vector<std::string> gate;  // the parental gate's "op" lines
};

TEST(Window, ScriptedInputTakesTheWindowsInputPath) {
  if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const ScriptedCase cases[] = {
      {"tap play after the menu's entrance", "at 4.5 tap play\n", "6", {0, 9}, false, {}},
      {"Escape opens the exit dialog", "at 1.0 key back\n", "2", {0}, true, {}},
      {"no input", "", "1", {0}, false, {}},
      // The script runs on while the gate holds game time; Escape closes the gate only.
      {"rate asks the parental gate, a key types, Escape closes it",
       "at 4 tap rate\nat 4.5 tap gate_key_1\nat 4.6 key back\n", "5", {0}, false, {"open", "closed"}},
  };
  for (const ScriptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string trace = dir.path("trace.jsonl");
    const auto r = runWith(dir, kXvfb,
                           {"--script", dir.write("script.txt", c.script), "--trace", trace, "--until-time", c.untilTime});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> scenes;
    std::vector<std::string> gate;
    bool dialogMoves = false;
    for (const nlohmann::json& j : readTrace(trace)) {
      if (j["ev"] == "scene") scenes.push_back(j["index"].get<int>());
      if (j["ev"] == "gate") gate.push_back(j["op"].get<std::string>());
      dialogMoves |= j["ev"] == "tween" && j.value("object", "") == "d" && j.value("op", "") == "request";
    }
    EXPECT_EQ(scenes, c.scenes);
    EXPECT_EQ(dialogMoves, c.dialogMovesIn);
    EXPECT_EQ(gate, c.gate);
  }
}

TEST(Window, BadScriptOrTraceExitsTwoNamingTheFile) {
  test::TempDir dir;
  const std::string script = dir.write("bad.txt", "at 1 tap play\nat x key back\n");
  const auto bad = runWith(dir, {"SDL_VIDEODRIVER=dummy"}, {"--assets", kAssets, "--script", script});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find(script + ":2: "), std::string::npos) << bad.err;

  const auto missing = runWith(dir, {"SDL_VIDEODRIVER=dummy"}, {"--assets", kAssets, "--script", dir.path("none.txt")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("--script " + dir.path("none.txt") + ": no such file"), std::string::npos)
      << missing.err;

  const std::string trace = dir.path("no/such/dir/trace.jsonl");
  const auto unwritable = runWith(dir, {"SDL_VIDEODRIVER=dummy"}, {"--assets", kAssets, "--trace", trace});
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("--trace " + trace + ": cannot open for writing"), std::string::npos)
      << unwritable.err;
}

// The window draws what the headless runner draws: the menu at rest at 4.5 s, same seed. The
// window's game time runs at real time, so its frame is a few milliseconds off; at rest that
// changes nothing visible.
TEST(Window, PictureMatchesTheHeadlessScreenshot) {
  if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  test::TempDir dir;
  const std::string windowShot = dir.path("window.png"), headlessShot = dir.path("headless.png");
  const auto w = runWith(dir, kXvfb, {"--seed", "7", "--until-time", "4.6", "--screenshot", "4.5:" + windowShot});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const auto h = runWith(dir, {}, {"--headless", "--seed", "7", "--until-time", "4.6", "--screenshot", "4.5:" + headlessShot});
  ASSERT_EQ(h.exitCode, 0) << h.err;
  std::string why;
  const auto a = readPng(windowShot, why);
  ASSERT_TRUE(a) << why;
  const auto b = readPng(headlessShot, why);
  ASSERT_TRUE(b) << why;
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  double sum = 0;
  size_t channels = 0;
  for (size_t i = 0; i < a->pixels.size(); i += 4)
    for (size_t c = 0; c < 3; ++c, ++channels) sum += std::abs(int{a->pixels[i + c]} - int{b->pixels[i + c]});
  EXPECT_LT(sum / static_cast<double>(channels), 3.0) << "mean absolute channel difference";
}

// The same host code on SDL's window-less driver, asked for by name: runs everywhere.
TEST(Window, RunsOnTheWindowLessDriverWhenAskedFor) { runWindow({"SDL_VIDEODRIVER=dummy"}); }

}  // namespace
}  // namespace lr
