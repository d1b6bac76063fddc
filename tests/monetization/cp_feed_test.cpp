// The game's own cross-promotion feed as the build makes it (<build>/assets/cp), served over
// real HTTP and named by `--cp-base`: the menu's tile shows the feed's picture and reads its
// links.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/native/png_io.h"
#include "support/http_server.h"
#include "support/run_process.h"

namespace lr {
namespace {

using nlohmann::json;

std::vector<json> traceLines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

bool has(const std::vector<json>& lines, const json& wanted) {
  for (const json& j : lines) {
    bool all = true;
    for (const auto& [key, value] : wanted.items()) all = all && j.contains(key) && j[key] == value;
    if (all) return true;
  }
  return false;
}

// A live run keeps to the clock while downloads are in flight: 20 s of game time are 20 s of
// real time for the downloads from 127.0.0.1, which take milliseconds.
TEST(CpFeed, TheMenuTileShowsThePictureOfTheFeedAtTheBase) {
  const std::string folder = std::string(LR_ASSETS_DIR) + "/cp";
  std::string why;
  const auto picture = readPng(folder + "/paint-party/tile.png", why);
  ASSERT_TRUE(picture) << why;
  test::HttpServer feed{folder};
  const auto r = test::runRunner({"--headless", "--net", "live", "--cp-base", feed.url(""), "--until-time", "20",
                                  "--trace", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> lines = traceLines(r.out);
  EXPECT_TRUE(has(lines, {{"ev", "texture"}, {"width", picture->width}, {"height", picture->height}}));
  EXPECT_TRUE(has(lines, {{"ev", "image"}, {"object", "cpImage"}, {"enabled", true}}));
  EXPECT_TRUE(has(lines, {{"ev", "button"}, {"object", "cpImage"}, {"enabled", true}}));
  EXPECT_TRUE(has(lines, {{"ev", "active"}, {"object", "cpBadge"}, {"active", true}}));
  for (const char* link : {"https://play.example.com/store/apps/details?id=com.studio.paintparty",
                           "https://play.example.com/store/apps/details?id=com.studio.robotgarage"})
    EXPECT_TRUE(has(lines, {{"ev", "log"}, {"text", link}})) << link;
}

}  // namespace
}  // namespace lr
