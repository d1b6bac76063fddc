// Cross-promotion against a hostile server on 127.0.0.1 (support/hostile_server.py): the
// manager and its tiles store nothing from any misbehaving answer, and no frame waits on one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "monetization/cp_fixture.h"
#include "support/frame_waits.h"
#include "support/http_server.h"

namespace lr::test {
namespace {

class CpHostileTest : public CpTest {
 protected:
  CpHostileTest() {
    // Short limits, so the stalled answers end in about a second.
    live = std::make_unique<CurlHttp>(HttpLimits{.connectTimeoutMs = 1000, .totalTimeoutMs = 4000, .lowSpeedSeconds = 1});
    host.setLiveHttp(live.get());
  }
  std::string url(const std::string& path) const { return server.url(path); }

  HttpServer server{"hostile_server.py", {"60"}};
};

TEST_F(CpHostileTest, NothingIsStoredAndNoFrameWaits) {
  const std::string refused = "http://127.0.0.1:1/link.txt";  // nothing listens on port 1
  loadScenes({{cpManagerObject({
                   cpEntry(url("stream"), url("huge-length"), url("bomb.png")),
                   cpEntry(url("to-javascript"), url("loop"), url("huge.png")),
                   cpEntry(url("drip"), url("silent"), url("reset")),
                   cpEntry(refused, url("to-file"), url("corrupt.png")),
                   cpEntry(url("gzip-bomb"), url("reset"), url("giant.png")),
               }),
               cpTileObject(0, 0, -4), cpTileObject(1, 1, -2), cpTileObject(2, 2, 0), cpTileObject(3, 3, 2),
               cpTileObject(4, 4, 4)}});
  // Each frame's delivery of replies is timed on its own (the frame then finds nothing new to
  // deliver), and the whole frame too.
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  test::FrameWaits deliveries;
  double worstFrameMs = 0;
  while ((rt->frame() < 2 || rt->http().inFlight() > 0) && Clock::now() - t0 < std::chrono::seconds(15)) {
    const auto f0 = Clock::now();
    deliveries.call([&] { rt->http().deliver(); });
    frame();
    worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    deliveries.pause();
  }
  const double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::printf("cross-promotion vs hostile server: %.0f ms, longest frame %.3f ms; delivery %s\n", totalMs,
              worstFrameMs, deliveries.summary().c_str());
  ASSERT_EQ(rt->http().inFlight(), 0u);
  EXPECT_EQ(requestsOf(url("bomb.png")), 2u);  // the manager's and the tile's own
  for (size_t i = 0; i < links().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(links()[i].Link, "");
    EXPECT_EQ(links()[i].shouldShow, "");
    EXPECT_FALSE(links()[i].CpTexture);
    EXPECT_TRUE(hidden(static_cast<int>(i)));
    EXPECT_EQ(obj("raw" + std::to_string(i)).image->textureId, 0u);
  }
  EXPECT_TRUE(host.infoLines().empty());  // only what succeeds is logged
  EXPECT_TRUE(host.errorLines().empty());
  for (const nlohmann::json& line : trace) EXPECT_NE(line["ev"], "texture") << line;  // no picture kept
  EXPECT_LT(deliveries.worstMs(), deliveries.boundMs()) << deliveries.summary();
  EXPECT_LT(deliveries.p99Ms(), test::FrameWaits::kPromiseMs) << deliveries.summary();
}

}  // namespace
}  // namespace lr::test
