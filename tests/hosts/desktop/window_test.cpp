// The real window under a virtual X display, sound on SDL's dummy driver.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/png_io.h"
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

// Runs the window until 0.5 s of game time with `env` before the program (variables, then a
// wrapper); the picture at 0.3 s must show the scene, and the run must end with exit code 0.
void runWindow(const std::vector<std::string>& env) {
  test::TempDir dir;
  const std::string shot = dir.path("window.png");
  std::vector<std::string> args{"SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.path("data")};
  args.insert(args.end(), env.begin(), env.end());
  args.insert(args.end(), {LR_RUNNER_BIN, "--assets", kAssets, "--until-time", "0.5", "--screenshot", "0.3:" + shot});
  const auto r = test::runProcess("/usr/bin/env", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  expectDrawnPicture(shot);
}

// A real X window. The X11 client libraries SDL unloads at exit leave leak reports that name no
// module, so leak checks are off here; the window-less run below keeps them on.
TEST(Window, OpensDrawsAndClosesWithExitZero) {
  if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  runWindow({"LSAN_OPTIONS=detect_leaks=0", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24"});
}

// The same host code on SDL's window-less driver, asked for by name: runs everywhere.
TEST(Window, RunsOnTheWindowLessDriverWhenAskedFor) { runWindow({"SDL_VIDEODRIVER=dummy"}); }

}  // namespace
}  // namespace lr
