// Nothing a child must read: every text of the build's scenes sits on a grown-up's panel (the
// privacy panel, the exit dialog) or is stage 5's counter; captions, the cheer and the tiles'
// badge are pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace lr::test {
namespace {

using nlohmann::json;

// Objects whose texts are for grown-ups, or are a number the stage counts up.
const std::set<std::string> kReadByGrownUps = {"mainmenu/Policy", "mainmenu/d", "s5/box/count"};

void collectTexts(const json& objects, const std::string& path, std::vector<std::string>& out) {
  for (const json& o : objects) {
    const std::string here = path + "/" + o.value("name", "?");
    bool grownUp = false;
    for (const std::string& p : kReadByGrownUps) grownUp = grownUp || here == p || here.rfind(p + "/", 0) == 0;
    if (!grownUp && o.contains("text") && !o["text"].value("text", "").empty())
      out.push_back(here + ": \"" + o["text"]["text"].get<std::string>() + "\"");
    if (o.contains("children")) collectTexts(o["children"], here, out);
  }
}

TEST(ChildScreens, ShowNoWordsToRead) {
  const std::filesystem::path scenes = std::filesystem::path(LR_ASSETS_DIR) / "scenes";
  std::ifstream list(scenes / "build.json");
  ASSERT_TRUE(list) << scenes / "build.json";
  const json build = json::parse(list);
  std::vector<std::string> words;
  for (const json& entry : build["scenes"]) {
    std::ifstream in(std::filesystem::path(LR_ASSETS_DIR) / entry["file"].get<std::string>());
    ASSERT_TRUE(in) << entry["file"];
    const json scene = json::parse(in);
    collectTexts(scene["objects"], scene["name"].get<std::string>(), words);
  }
  EXPECT_TRUE(words.empty()) << ::testing::PrintToString(words);
}

}  // namespace
}  // namespace lr::test
