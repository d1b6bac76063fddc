// End-to-end runs of the laptop-rescue binary on the small scenes under tests/data/headless.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "hosts/native/png_io.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

using test::runRunner;
using nlohmann::json;

const std::string kAssets = std::string(LR_TEST_DATA_DIR) + "/headless";

// With exceptions switched off by the last argument of parse, a line that is not JSON becomes a
// discarded value. It is reported as a failure and left out, so the remaining lines are still
// checked.
std::vector<json> traceLines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

// A line without "ev" reads as an empty string and is passed over. The lines must be objects,
// because value() throws on any other kind of JSON.
std::vector<json> events(const std::vector<json>& lines, const std::string& ev) {
  std::vector<json> out;
  for (const json& j : lines)
    if (j.value("ev", "") == ev) out.push_back(j);
  return out;
}

TEST(RunnerBinary, TracesTheRunAsJsonLines) {
  // The "-" sends the trace to standard output, so anything else printed there would fail in
  // traceLines.
  const auto r = runRunner({"--headless", "--assets", kAssets, "--until-time", "2", "--trace", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> lines = traceLines(r.out);
  ASSERT_FALSE(lines.empty());
  uint64_t lastFrame = 0;
  for (const json& j : lines) {
    // This has to stop the test on failure: the lines are const, and reading an absent key of a
    // const object with [] is undefined.
    ASSERT_TRUE(j.is_object() && j.contains("t") && j.contains("frame") && j.contains("ev")) << j.dump();
    EXPECT_TRUE(j["t"].is_number() && j["frame"].is_number_unsigned() && j["ev"].is_string()) << j.dump();
    // Equal frame numbers are fine, since several events can fall in one frame; only a step
    // backwards is wrong.
    EXPECT_GE(j["frame"].get<uint64_t>(), lastFrame) << "frames go backwards at " << j.dump();
    lastFrame = j["frame"].get<uint64_t>();
  }
  const std::vector<json> scenes = events(lines, "scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["index"], 0);
  EXPECT_EQ(scenes[0]["name"], "main");
  EXPECT_EQ(scenes[0]["frame"], 0);
  // Two seconds at 60 frames a second make 120 frames at most.
  EXPECT_LE(lastFrame, 120u);
}

TEST(RunnerBinary, SameArgumentsGiveTheSameTrace) {
  const std::vector<std::string> args{"--headless", "--assets", kAssets, "--until-time", "1", "--trace", "-",
                                      "--seed", "7"};
  const auto a = runRunner(args), b = runRunner(args);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // Two empty outputs would also be equal, so the comparison below needs this check.
  EXPECT_FALSE(a.out.empty());
  EXPECT_EQ(a.out, b.out);
}

TEST(RunnerBinary, ProbesReportObjectsAndMissingOnes) {
  test::TempDir dir;
  // The name runs to the end of the line, spaces included: the second probe asks for one object
  // called "nothing here".
  const std::string script = dir.write("probe.txt",
                                       "at 0.5 probe mover\n"
                                       "at 0.5 probe nothing here\n"
                                       "at 1 probe hidden\n");
  const auto r = runRunner({"--headless", "--assets", kAssets, "--until-time", "1", "--trace", "-", "--script", script});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> probes = events(traceLines(r.out), "probe");
  // The probes are picked out by index below, so a wrong count must end the test here.
  ASSERT_EQ(probes.size(), 3u);

  const json& mover = probes[0];
  // The script's 0.5 s at 60 frames a second is frame 30, and its 1 s is frame 60.
  EXPECT_EQ(mover["frame"], 30);
  EXPECT_EQ(mover["object"], "mover");
  EXPECT_EQ(mover["position"], json::parse("[3, -1.5, 0]"));
  EXPECT_EQ(mover["rotation"], 270);  // -90 as the runtime reports it
  EXPECT_EQ(mover["scale"], json::parse("[2, 0.5, 1]"));
  EXPECT_EQ(mover["active"], true);
  EXPECT_EQ(mover["alpha"], 0.5);
  EXPECT_EQ(mover["sprite"], "dot");

  // Comparing the whole object also proves that a missing object's line has no position, scale or
  // other keys.
  EXPECT_EQ(probes[1], json::parse(R"({"t":0.5,"frame":30,"ev":"probe","object":"nothing here","missing":true})"));

  const json& hidden = probes[2];
  EXPECT_EQ(hidden["frame"], 60);
  EXPECT_EQ(hidden["active"], false);
  // Both keys have to be present with a null value; leaving them out would not do, as hidden is
  // const.
  EXPECT_TRUE(hidden["alpha"].is_null());
  EXPECT_TRUE(hidden["sprite"].is_null());
}

TEST(RunnerBinary, ScreenshotShowsTheScene) {
  test::TempDir dir;
  // Each --screenshot value is a time in seconds, a colon and the file to write, and the option
  // may be repeated.
  const std::string early = dir.path("early.png"), late = dir.path("late.png");
  const auto r = runRunner({"--headless", "--assets", kAssets, "--until-time", "1", "--screenshot", "0:" + early,
                            "--screenshot", "0.5:" + late});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& file : {early, late}) {
    std::string why;
    const auto img = readPng(file, why);
    // The picture is optional, and the pixel reads below depend on it being there.
    ASSERT_TRUE(img) << why;
    EXPECT_EQ(img->width, 1024);
    EXPECT_EQ(img->height, 640);
    // The red box sits at the centre of the picture, over the sky-blue clear colour.
    const uint8_t* centre = img->at(512, 320);
    EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2]}), (std::vector<int>{0xe0, 0x20, 0x20}));
    // This point is two pixels in from the side and two from the last row (639 - 637), well clear
    // of the box.
    const uint8_t* corner = img->at(2, 637);
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{140, 199, 237}));
  }
}

TEST(RunnerBinary, ScreenshotPastTheEndIsReported) {
  test::TempDir dir;
  const auto r = runRunner({"--headless", "--assets", kAssets, "--until-time", "0.1", "--screenshot",
                            "5:" + dir.path("never.png")});
  // A screenshot that never came due is only mentioned on stderr; the run itself still succeeds.
  // Here the run ends at 0.1 s and the picture was asked for at 5 s.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("never.png: not taken"), std::string::npos) << r.err;
}

TEST(RunnerBinary, UntilSceneStopsOnceTheSceneIsActive) {
  const auto r = runRunner({"--headless", "--assets", kAssets, "--until-scene", "0", "--trace", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> lines = traceLines(r.out);
  // Calling back() on an empty vector is undefined, hence the ASSERT.
  ASSERT_FALSE(lines.empty());
  // Scene 0 is the one the run starts with, so the condition is met at once and the trace may not
  // go past frame 1.
  EXPECT_LE(lines.back()["frame"].get<int>(), 1);
}

TEST(RunnerBinary, StartSceneIsChosenByIndex) {
  const auto r = runRunner({"--headless", "--assets", kAssets, "--scene", "1", "--until-time", "0.1", "--trace", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> scenes = events(traceLines(r.out), "scene");
  // A single scene event shows that scene 0 was not loaded on the way to scene 1.
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["name"], "other");
}

// Command lines that must fail, their exit code and a fragment of what they print.
TEST(RunnerBinary, ErrorsExitWithAMessage) {
  test::TempDir dir;
  const std::string script = dir.write("bad.txt", "# two good lines, then a bad one\nat 1 tap box\nat 2 jump box\n");
  // The \x01 is followed by a space on purpose: a hex escape takes every hex digit after it, so a
  // "b" directly behind it would become part of the number.
  static constexpr char kNulLine[] = "at 1 ju\0mp\x01 box\n";
  // The length must be given, or the string would end at the embedded zero byte. The array has 17
  // bytes, and taking off the closing zero leaves the 16 of the line.
  const std::string nul = dir.write("nul.txt", std::string(kNulLine, sizeof kNulLine - 1));
  const std::string fifo = dir.path("fifo.txt");
  // Nothing ever opens the other end of this FIFO, so a runner that simply opened it for reading
  // would hang and take the test with it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "--frobnicate"}, 2, "laptop-rescue: unknown option \"--frobnicate\"\n"},
      {{"--headless", "--fps", "zero"}, 2, "laptop-rescue: --fps: "},
      {{"--headless", "--assets", kAssets, "--script", script}, 2, script + ":3: unknown command \"jump\"\n"},
      {{"--headless", "--assets", kAssets, "--script", dir.path("absent.txt")}, 2, "absent.txt: no such file"},
      // Quoted words keep every byte, control characters escaped; a FIFO is refused, not waited on.
      {{"--headless", "--assets", kAssets, "--script", nul}, 2, nul + ":1: unknown command \"ju\\u0000mp\\u0001\"\n"},
      {{"--headless", "--assets", kAssets, "--script", fifo}, 2, "--script " + fifo + ": not a regular file"},
      {{"--headless", "--assets", kAssets, "--adnet-file", fifo}, 2, "--adnet-file " + fifo + ": not a regular file"},
      {{"--headless", "--assets", kAssets, "--scene", "2"}, 2, "laptop-rescue: --scene: no scene 2 in the build list (scenes 0 to 1)"},
      {{"--headless", "--assets", kAssets, "--until-scene", "7"}, 2, "--until-scene: no scene 7"},
      {{"--headless", "--assets", dir.path("nowhere")}, 2, "build.json"},
      {{"--headless", "--assets", std::string(LR_TEST_DATA_DIR) + "/headless_broken"}, 2, "bad.json"},
      {{"--headless", "--assets", kAssets, "--trace", dir.path("no/such/dir/trace.jsonl")}, 2, "cannot open"},
      {{"--headless", "--assets", kAssets, "--until-time", "0.1", "--screenshot", "0:" + dir.path("no/dir/a.png")},
       2,
       "--screenshot: cannot write"},
  };
  // The checks do not stop the loop, so one failing command line does not hide the others; the
  // joined arguments tell which one it was.
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    const auto r = runRunner(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\nstderr: " << r.err;
  }
}

// Position 0 in the search below means that the message starts with the path, with no program name
// before it.
TEST(RunnerBinary, BrokenSceneMessageNamesTheFileAndField) {
  const auto r = runRunner({"--headless", "--assets", std::string(LR_TEST_DATA_DIR) + "/headless_broken"});
  EXPECT_EQ(r.exitCode, 2);
  // The loader's message as it is: file, object, key.
  EXPECT_EQ(r.err.find(std::string(LR_TEST_DATA_DIR) + "/headless_broken/scenes/bad.json: "), 0u) << r.err;
  EXPECT_NE(r.err.find("\"thing\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("colour"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lr
