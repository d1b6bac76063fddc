// Cross-promotion over real HTTP: a server on 127.0.0.1 answers the manager and the tiles.
#include <algorithm>
#include <chrono>
#include <string>

#include "monetization/cp_fixture.h"
#include "hosts/native/png_io.h"
#include "platform/ui/parental_gate.h"
#include "support/http_server.h"

namespace lr::test {
namespace {

const std::string kLinkOne = "https://store.example.com/one";
const std::string kLinkTwo = "https://store.example.com/two";

class CpLiveTest : public CpTest {
 protected:
  CpLiveTest() {
    RgbaImage tile(16, 8);
    for (size_t i = 0; i < tile.pixels.size(); ++i) tile.pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 90);
    std::string why;
    EXPECT_TRUE(writePng(files.path("tile.png"), tile, why)) << why;
    RgbaImage wide(4097, 1);
    EXPECT_TRUE(writePng(files.path("wide.png"), wide, why)) << why;
    files.write("one.txt", kLinkOne);
    files.write("two.txt", kLinkTwo);
    files.write("status.txt", "on");
    files.write("edited.txt", " \t" + kLinkOne + "\r\n");  // as an editor saves it
    files.write("status-edited.txt", "on\n");
    files.write("big.txt", std::string(64 * 1024 + 1, 'h'));
    files.write("corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'x'));
    std::string huge("\x89PNG\r\n\x1a\n", 8);
    huge.resize(8 * 1024 * 1024 + 1, 'x');
    files.write("huge.png", huge);
    useLiveHttp();
  }
  std::string url(const std::string& path) const { return server.url(path); }

  TempDir files;
  HttpServer server{files.path("")};
};

// Entry 0 answers everything; entry 1 answers with error statuses (whose bodies are real
// files, so using them would show); entry 2 reaches nobody; entry 3 answers again, which
// shows that failures do not stop the walk down the list.
TEST_F(CpLiveTest, SuccessErrorStatusAndNetworkError) {
  const std::string nobody = "http://127.0.0.1:1/";
  loadScenes({{cpManagerObject({
                   cpEntry(url("one.txt"), url("status.txt"), url("tile.png")),
                   cpEntry(url("two.txt?status=404"), url("status.txt?status=500"), url("tile.png?status=403")),
                   cpEntry(nobody + "one.txt", nobody + "status.txt", nobody + "tile.png"),
                   cpEntry(url("two.txt"), url("status.txt"), url("tile.png")),
               }),
               cpTileObject(0, 0, -3), cpTileObject(1, 1, 0), cpTileObject(2, 2, 3)}});
  ASSERT_TRUE(settled());

  EXPECT_EQ(links()[0].Link, kLinkOne);
  EXPECT_EQ(links()[0].shouldShow, "on");
  ASSERT_TRUE(links()[0].CpTexture);
  EXPECT_EQ(links()[3].Link, kLinkTwo);
  EXPECT_TRUE(links()[3].CpTexture);
  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(links()[i].Link, "");
    EXPECT_EQ(links()[i].shouldShow, "");
    EXPECT_FALSE(links()[i].CpTexture);
  }
  // Only the successes are logged: two statuses and two links.
  EXPECT_EQ(infoCount("on"), 2u);
  EXPECT_EQ(infoCount(kLinkOne), 1u);
  EXPECT_EQ(infoCount(kLinkTwo), 1u);
  EXPECT_EQ(host.infoLines().size(), 4u);
  EXPECT_TRUE(host.errorLines().empty());
  // One request of each kind per entry from the manager; tile 0 fetched its own picture too.
  EXPECT_EQ(requestsOf(url("status.txt")), 2u);
  EXPECT_EQ(requestsOf(url("tile.png")), 3u);
  EXPECT_EQ(requestsOf(url("two.txt?status=404")), 1u);

  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(hidden(1));
  EXPECT_TRUE(hidden(2));
  // The picture reached the renderer's store and is in the frame.
  const unsigned id = obj("raw0").image->textureId;
  ASSERT_NE(textures.byId(id), nullptr);
  EXPECT_EQ(textures.byId(id)->width, 16);
  EXPECT_EQ(textures.byId(id)->height, 8);
  bool drawn = false;
  for (const DrawItem& item : host.lastFrame().items) drawn |= item.kind == DrawKind::Image && item.textureId == id;
  EXPECT_TRUE(drawn);
}

TEST_F(CpLiveTest, OversizedAndCorruptBodiesStoreNothing) {
  loadScenes({{cpManagerObject({
                   cpEntry(url("big.txt"), url("big.txt?chunked=1"), url("huge.png")),
                   cpEntry(url("one.txt?chunked=1"), url("status.txt"), url("huge.png?chunked=1")),
                   cpEntry(url("one.txt"), url("status.txt"), url("corrupt.png")),
                   cpEntry(url("one.txt"), url("status.txt"), url("wide.png")),
                   cpEntry(url("one.txt"), url("status.txt"), url("one.txt")),
               }),
               cpTileObject(0, 0, -4), cpTileObject(1, 1, -2), cpTileObject(2, 2, 0), cpTileObject(3, 3, 2),
               cpTileObject(4, 4, 4)}});
  ASSERT_TRUE(settled());
  EXPECT_EQ(links()[0].Link, "");        // 64 KB + 1
  EXPECT_EQ(links()[0].shouldShow, "");  // the same without a declared length
  EXPECT_EQ(links()[1].Link, kLinkOne);  // a chunked body under the limit is fine
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(links()[static_cast<size_t>(i)].CpTexture);
    EXPECT_TRUE(hidden(i));
  }
  EXPECT_TRUE(host.errorLines().empty());
}

// The picture takes a second and a half; frames go on meanwhile, none held up, and the tile
// appears once its answer is delivered.
TEST_F(CpLiveTest, SlowAnswerKeepsFramesRunning) {
  loadScenes({{cpManagerObject({cpEntry(url("one.txt"), url("status.txt"), url("tile.png?delay=1.5"))}),
               cpTileObject(0, 0, 0)}});
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  int framesWaiting = 0;
  double worstMs = 0;
  while (!shown(0) && Clock::now() - t0 < std::chrono::seconds(10)) {
    const auto f0 = Clock::now();
    frame();
    worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    ++framesWaiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(shown(0));
  // Well under the answer's delay even on a loaded machine: no frame waited for it.
  EXPECT_LT(worstMs, 500);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(1400));
  EXPECT_GT(framesWaiting, 50);
  EXPECT_TRUE(links()[0].CpTexture);
}

// A second tile of an entry that already has its picture shows it at its start, without a
// request; the scene's copy of the manager removes itself.
TEST_F(CpLiveTest, SecondTileOfTheSameEntryNeedsNoRequest) {
  const nlohmann::json manager = cpManagerObject({cpEntry(url("one.txt"), url("status.txt"), url("tile.png"))});
  loadScenes({{manager, cpTileObject(0, 0, 0)}, {manager, cpTileObject(1, 0, 2)}});
  ASSERT_TRUE(settled());
  ASSERT_TRUE(shown(0));
  const size_t before = host.requests().size();
  const game::cpManager* first = game::cpManager::instance;
  rt->LoadScene(1);
  frame();  // the load, at the end of this frame
  frame();  // the tile's start
  EXPECT_TRUE(shown(1));
  EXPECT_EQ(host.requests().size(), before);
  EXPECT_EQ(game::cpManager::instance, first);
  size_t managers = 0;
  rt->forEachObject([&](GameObject& o) { managers += o.name() == "cp"; });
  EXPECT_EQ(managers, 1u);
}

// The link answers late: a tap before it opens the entry's link as the scene gave it (none,
// so nothing is opened), a tap after it opens the downloaded one.
TEST_F(CpLiveTest, TapBeforeTheLinkArrived) {
  loadScenes({{cpManagerObject({cpEntry(url("one.txt?delay=2"), url("status.txt"), url("tile.png"))}),
               cpTileObject(0, 0, 0)}});
  ASSERT_TRUE(until([&] { return shown(0); }));
  ASSERT_EQ(links()[0].Link, "");
  tap(0);
  EXPECT_EQ(infoCount("link is "), 1u);
  EXPECT_TRUE(host.openedUrls().empty());
  ASSERT_EQ(host.errorLines().size(), 1u);
  EXPECT_EQ(host.errorLines()[0], "openUrl: refused an address that is not http or https: ");

  ASSERT_TRUE(until([&] { return links()[0].Link == kLinkOne; }));
  tap(0);
  EXPECT_EQ(infoCount("link is " + kLinkOne), 1u);
  EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{kLinkOne}));
}

// In family mode a tap on a tile asks the parental gate first: a wrong answer, the close key
// and the back key open nothing; the right answer opens the downloaded link, once.
TEST_F(CpLiveTest, InFamilyModeATileOpensItsLinkOnlyPastTheGate) {
  config.familyMode = true;
  loadScenes({{cpManagerObject({cpEntry(url("one.txt"), url("status.txt"), url("tile.png"))}), cpTileObject(0, 0, 0)}});
  ASSERT_TRUE(until([&] { return shown(0) && links()[0].Link == kLinkOne; }));
  auto key = [&](int k) {
    host.inputState().pointer = ParentalGate::keyRect(k).centre();
    host.inputState().pointerDown = true;
    frame();
    host.inputState().pointerDown = false;
    frame();
  };
  auto answer = [&](int n) {
    for (const char digit : std::to_string(n)) key(digit - '0');
    key(ParentalGate::kOk);
  };
  auto asked = [&] {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
      if ((*it)["ev"] == "gate" && (*it)["op"] == "open") return (*it)["a"].get<int>() + (*it)["b"].get<int>();
    return -1;
  };

  tap(0);
  ASSERT_TRUE(rt->gate().isOpen());
  answer(asked() + 1);
  tap(0);
  key(ParentalGate::kClose);
  tap(0);
  host.inputState().backDown = true;
  frame();
  host.inputState().backDown = false;
  frame();
  EXPECT_TRUE(host.openedUrls().empty());
  tap(0);
  answer(asked());
  EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{kLinkOne}));

  std::vector<std::string> ops;
  for (const auto& e : trace)
    if (e["ev"] == "gate") {
      ops.push_back(e["op"].get<std::string>());
      EXPECT_EQ(e["url"], kLinkOne);
    }
  EXPECT_EQ(ops, (std::vector<std::string>{"open", "failed", "open", "closed", "open", "closed", "open", "passed"}));
}

// Texts saved by an ordinary editor end with a newline: the whitespace at either end goes
// before the text is used, so the link opens (the address rule itself is unchanged).
TEST_F(CpLiveTest, DownloadedTextsLoseTheWhitespaceAtTheirEnds) {
  loadScenes({{cpManagerObject({cpEntry(url("edited.txt"), url("status-edited.txt"), url("tile.png"))}),
               cpTileObject(0, 0, 0)}});
  ASSERT_TRUE(settled());
  EXPECT_EQ(links()[0].Link, kLinkOne);
  EXPECT_EQ(links()[0].shouldShow, "on");
  tap(0);
  EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{kLinkOne}));
  EXPECT_TRUE(host.errorLines().empty());
}

// The manager and the tile each download the picture; whichever finishes last is the entry's.
// A picture that nothing holds any more (replaced in the entry and not shown, or shown by a
// tile that went) leaves the texture store at once, so only the pictures in use are kept.
TEST_F(CpLiveTest, APictureReplacedOrNoLongerShownLeavesTheTextureStore) {
  loadScenes({{cpManagerObject({cpEntry(url("one.txt"), url("status.txt"), url("tile.png"))}), cpTileObject(0, 0, 0)},
              {cpTileObject(1, 5, 0)}});  // a tile of no entry: it hides itself
  ASSERT_TRUE(settled());
  std::vector<unsigned> made;
  for (const auto& j : trace)
    if (j["ev"] == "texture") made.push_back(j["id"].get<unsigned>());
  ASSERT_EQ(made.size(), 2u);
  const unsigned kept = links()[0].CpTexture->textureId, shown = obj("raw0").image->textureId;
  for (unsigned id : made) {
    SCOPED_TRACE(id);
    EXPECT_EQ(textures.byId(id) != nullptr, id == kept || id == shown);
  }
  rt->LoadScene(1);  // the tile goes; the persistent manager keeps its entry's picture
  frame();
  for (unsigned id : made) {
    SCOPED_TRACE(id);
    EXPECT_EQ(textures.byId(id) != nullptr, id == kept);
  }
}

}  // namespace
}  // namespace lr::test
