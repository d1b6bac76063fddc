// The desktop host when things break under it: the sound device lost, the window's surface
// lost, a broken preferences file, a full disk under the analytics log. Each is logged once
// and the game goes on.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include "dummy_sdl_fixture.h"
#include "hosts/desktop/desktop_host.h"
#include "monetization/analytics.h"
#include "platform/scene/runtime.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

namespace fs = std::filesystem;

// Lines of `text` that contain `part`.
size_t linesWith(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DesktopHostFaults : public test::DummySdlFixture {
 protected:
  void audioEvent(Uint32 type, Uint32 which, bool capture = false) {
    SDL_Event e{};
    e.type = type;
    e.adevice.which = which;
    e.adevice.iscapture = capture ? 1 : 0;
    SDL_PushEvent(&e);
  }
};

TEST_F(DesktopHostFaults, ALostSoundDeviceIsLoggedOnceAndOpenedAgainWhenOneIsBack) {
  openHost();
  const SDL_AudioDeviceID ours = host_->sound().device();
  ASSERT_NE(ours, 0u);
  testing::internal::CaptureStdout();
  audioEvent(SDL_AUDIODEVICEREMOVED, ours + 1);        // another device
  audioEvent(SDL_AUDIODEVICEREMOVED, ours, true);      // a microphone with the same number
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_EQ(host_->sound().device(), ours);
  audioEvent(SDL_AUDIODEVICEREMOVED, ours);
  audioEvent(SDL_AUDIODEVICEREMOVED, ours);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_EQ(host_->sound().device(), 0u);
  // The game's sound calls go on against no device.
  host_->playSound(1, "music", true, 1);
  host_->playSound(2, "click", false, 1);
  host_->stopSound(2);
  host_->pauseSounds(true);
  audioEvent(SDL_AUDIODEVICEADDED, 0);
  audioEvent(SDL_AUDIODEVICEADDED, 1);
  ASSERT_TRUE(host_->pollEvents());
  const SDL_AudioDeviceID back = host_->sound().device();
  ASSERT_NE(back, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(back), SDL_AUDIO_PAUSED);  // held, as the game asked meanwhile
  host_->pauseSounds(false);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(back), SDL_AUDIO_PLAYING);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesWith(out, "the audio device was lost; running silent"), 1u) << out;
  EXPECT_EQ(linesWith(out, "an audio device is back"), 1u) << out;
}

TEST_F(DesktopHostFaults, NoSoundDeviceAtStartIsLoggedOnceAndTheHostRuns) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStdout();
  openHost();
  host_->playSound(1, "music", true, 1);
  audioEvent(SDL_AUDIODEVICEADDED, 0);
  ASSERT_TRUE(host_->pollEvents());
  host_->present(DrawList{});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_->sound().device(), 0u);
  EXPECT_EQ(linesWith(out, "no audio device"), 1u) << out;
  EXPECT_EQ(host_->picture().width, DesktopHost::kWindowWidth);
}

// While the surface is gone nothing is drawn (the last picture stays) and the loss is one line;
// the first frame that reaches the window again draws at the window's size of then.
TEST_F(DesktopHostFaults, ALostWindowSurfaceIsLoggedOnceAndDrawingResumes) {
  openHost();
  DrawList frame;
  host_->present(frame);
  ASSERT_EQ(host_->picture().width, DesktopHost::kWindowWidth);

  testing::internal::CaptureStderr();
  host_->failSurfaceForTests(true);
  SDL_SetWindowSize(host_->window(), 700, 900);
  for (int i = 0; i < 3; ++i) host_->present(frame);
  const std::string lost = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesWith(lost, "cannot draw into the window (the window's surface is gone)"), 1u) << lost;
  EXPECT_EQ(host_->picture().width, DesktopHost::kWindowWidth);

  testing::internal::CaptureStdout();
  host_->failSurfaceForTests(false);
  host_->present(frame);
  host_->present(frame);
  const std::string back = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesWith(back, "drawing into the window again"), 1u) << back;
  EXPECT_EQ(host_->picture().width, 700);
  EXPECT_EQ(host_->picture().height, 900);
}

// A broken preferences file in the user's folder, through the host's real file: read as empty
// with one error line, and the first preference set afterwards is saved, the old bytes kept.
TEST_F(DesktopHostFaults, APreferenceSetAfterABrokenFileIsSavedAndTheOldBytesKept) {
  const std::string folder = data_.path("data/laptop-rescue");
  fs::create_directories(folder);
  const std::string broken = "{\n  \"removeads\": 1,\n  \"mus";
  std::ofstream(folder + "/prefs.json", std::ios::binary) << broken;
  openHost();
  ClassRegistry classes;
  testing::internal::CaptureStderr();
  {
    Runtime rt(*host_, classes);
    EXPECT_EQ(rt.prefs().GetInt("removeads"), 0);
    EXPECT_EQ(rt.prefs().GetInt("removeads"), 0);
    rt.prefs().SetInt("removeads", 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesWith(err, "preferences file is unreadable"), 1u) << err;
  EXPECT_EQ(slurp(folder + "/prefs.json.corrupt"), broken);
  EXPECT_EQ(nlohmann::json::parse(slurp(folder + "/prefs.json")), nlohmann::json({{"removeads", 1}}));
}

// The host's analytics log on a full disk, fed through the game's telemetry calls (which the
// game itself never makes in play): one line naming the file and the reason, and no call waits.
TEST_F(DesktopHostFaults, TheAnalyticsLogOnAFullDiskIsOneLineAndNoCallWaits) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string folder = data_.path("data/laptop-rescue");
  fs::create_directories(folder);
  fs::create_symlink("/dev/full", folder + "/analytics.jsonl");
  testing::internal::CaptureStderr();
  openHost();
  using Clock = std::chrono::steady_clock;
  double worstMs = 0;
  {
    AnalyticsSdk sdk(host_->analyticsSink());  // as a session sets it up over the window
    AnalyticsSdk::setCurrent(&sdk);
    game::Analytics::initialize(true);
    for (int i = 0; i < 2000; ++i) {
      const auto t0 = Clock::now();
      game::Analytics::Log_Game_Play("s" + std::to_string(i % 7 + 1));
      worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (i % 100 == 0) SDL_Delay(1);
    }
    game::Analytics::GameOver();
    AnalyticsSdk::setCurrent(nullptr);
  }
  host_.reset();  // the writer ends with the host
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesWith(err, "analytics: cannot write the event file " + folder + "/analytics.jsonl: No space left"), 1u)
      << err;
  EXPECT_EQ(linesWith(err, "analytics"), 1u) << err;
  EXPECT_LT(worstMs, 250);  // nothing waits for the disk; generous for a busy machine
}

// ---------------------------------------------------------------- the game, in its own process

struct WindowRun {
  test::ProcessResult process;
  std::vector<int> scenes;
  size_t errorEvents = 0;
  size_t adSdkEvents = 0;
};

// The game (the built assets) in a window on SDL's window-less driver, with the user's data
// folder in `dir`/data; the trace's scenes and error lines are read back.
WindowRun playWindow(const test::TempDir& dir, const std::vector<std::string>& env, std::vector<std::string> args) {
  std::vector<std::string> all{"SDL_VIDEODRIVER=dummy", "XDG_DATA_HOME=" + dir.path("data")};
  all.insert(all.end(), env.begin(), env.end());
  all.push_back(LR_RUNNER_BIN);
  const std::string trace = dir.path("trace.jsonl");
  args.insert(args.end(), {"--trace", trace});
  all.insert(all.end(), args.begin(), args.end());
  WindowRun run{test::runProcess("/usr/bin/env", all), {}, 0};
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["ev"] == "scene") run.scenes.push_back(j["index"].get<int>());
    run.errorEvents += j["ev"] == "error";
    run.adSdkEvents += j["ev"] == "adsdk";
  }
  return run;
}

// Broken preferences files, each reported once; the menu opens and the file is left as it was
// (the game only reads preferences, so nothing replaces it).
TEST(DesktopGameFaults, ABrokenPreferencesFileIsReportedOnceAndTheMenuOpens) {
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"cut off mid-write", "{\n  \"removeads\": 1,\n  \"mu"},
      {"empty", ""},
      {"binary noise", std::string("\x89\x00\xff\xfe\x13garbage", 12)},
      {"not an object", "[1, 2, 3]"},
      {"a text where a number belongs", "{\"removeads\": \"1\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directories(dir.path("data/laptop-rescue"));
    const std::string prefs = dir.write("data/laptop-rescue/prefs.json", c.contents);
    const WindowRun run = playWindow(dir, {"SDL_AUDIODRIVER=dummy"}, {"--until-time", "0.5"});
    ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
    EXPECT_EQ(linesWith(run.process.err, "preferences file is unreadable"), 1u) << run.process.err;
    EXPECT_EQ(run.errorEvents, 1u);
    EXPECT_EQ(run.scenes, std::vector<int>{0});
    EXPECT_EQ(slurp(prefs), c.contents);
  }
}

// --pref stands in for the user's file, as in a headless run: a broken file is neither read
// (no report) nor touched, and the preference holds (ads removed: the ad networks never start).
TEST(DesktopGameFaults, PreferencesGivenAsOptionsStandInForTheFile) {
  test::TempDir dir;
  fs::create_directories(dir.path("data/laptop-rescue"));
  const std::string broken = "{\"removeads\": ";
  const std::string prefs = dir.write("data/laptop-rescue/prefs.json", broken);
  const WindowRun plain = playWindow(dir, {"SDL_AUDIODRIVER=dummy"}, {"--until-time", "0.5"});
  const WindowRun run = playWindow(dir, {"SDL_AUDIODRIVER=dummy"}, {"--pref", "removeads=1", "--until-time", "0.5"});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_GT(plain.adSdkEvents, 0u);
  EXPECT_EQ(run.adSdkEvents, 0u);
  EXPECT_EQ(linesWith(run.process.err, "preferences file is unreadable"), 0u) << run.process.err;
  EXPECT_EQ(run.errorEvents, 0u);
  EXPECT_EQ(slurp(prefs), broken);
}

// Broken preferences and no sound device at once, and the game still plays: the menu's play
// button leads on to the loading scene. Each fault is one line, however many sounds it plays.
TEST(DesktopGameFaults, WithBrokenPreferencesAndNoSoundTheGamePlaysOn) {
  test::TempDir dir;
  fs::create_directories(dir.path("data/laptop-rescue"));
  dir.write("data/laptop-rescue/prefs.json", "{\"removeads\": ");
  const std::string script = dir.write("script.txt", "at 4.5 tap play\n");
  const WindowRun run = playWindow(dir, {"SDL_AUDIODRIVER=no-such-driver"},
                                 {"--script", script, "--until-time", "5.5"});
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_EQ(run.scenes, (std::vector<int>{0, 9}));
  const std::string& err = run.process.err;
  EXPECT_EQ(linesWith(err, "preferences file is unreadable"), 1u) << err;
  EXPECT_EQ(linesWith(run.process.out, "no audio device"), 1u) << run.process.out;
}

}  // namespace
}  // namespace lr
