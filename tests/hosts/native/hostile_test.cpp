// The libcurl client against a hostile server on 127.0.0.1 (support/hostile_server.py): every
// misbehaviour ends as a failure within the client's limits with nothing in the reply, and
// the host's per-frame delivery call (poll) never waits for any of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hosts/native/curl_http.h"
#include "support/frame_waits.h"
#include "support/http_server.h"

namespace lr {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A port on 127.0.0.1 that is bound but never listens: a connection to it is refused at once,
// and nothing else can take the port while this lives.
class ClosedPort {
 public:
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot bind a port on 127.0.0.1");
    port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() { close(fd_); }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// Short limits, so that the slow cases end in a second or a few rather than the defaults' 10
// and 30 seconds.
constexpr HttpLimits kLimits{.connectTimeoutMs = 1000, .totalTimeoutMs = 4000, .lowSpeedSeconds = 1};

// Which limit ends a case, and the time by which it must have ended.
enum class EndsBy { AtOnce, LowSpeed, WholeRequest };
double deadlineMs(EndsBy by) {
  switch (by) {
    case EndsBy::AtOnce: return static_cast<double>(kLimits.connectTimeoutMs);
    case EndsBy::LowSpeed: return static_cast<double>(kLimits.lowSpeedSeconds) * 1000 + 1000;  // curl checks once a second
    case EndsBy::WholeRequest: return static_cast<double>(kLimits.totalTimeoutMs);
  }
  return 0;
}
// What a machine busy with other builds may add to any of them.
constexpr double kSlackMs = 1500;

struct Hostile {
  std::string path;  // on the hostile server; a full address when it starts with "http"
  HttpKind kind;
  std::string errorHas;  // empty: the control case, which succeeds
  EndsBy endsBy = EndsBy::AtOnce;
};

class HostileServerTest : public ::testing::Test {
 protected:
  std::string url(const std::string& path) const { return path.starts_with("http") ? path : server_.url(path); }

  ClosedPort closed_;
  test::HttpServer server_{"hostile_server.py", {"60"}};
};

TEST_F(HostileServerTest, EveryMisbehaviourFailsWithinItsLimitAndNoPollWaits) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_.port()) + "/tile.png";
  const std::vector<Hostile> cases = {
      {"tile.png", HttpKind::Image, ""},
      {"link.txt", HttpKind::Text, ""},
      {refused, HttpKind::Image, "Couldn't connect"},
      {"reset", HttpKind::Text, "reset by peer"},
      {"reset", HttpKind::Image, "reset by peer"},
      {"stream", HttpKind::Text, "body over 65536 bytes"},
      {"stream", HttpKind::Image, "body over 8388608 bytes"},
      {"crawl", HttpKind::Text, "timed out", EndsBy::WholeRequest},
      {"drip", HttpKind::Text, "too slow", EndsBy::LowSpeed},
      {"drip", HttpKind::Image, "too slow", EndsBy::LowSpeed},
      {"silent", HttpKind::Image, "too slow", EndsBy::LowSpeed},
      {"huge-length", HttpKind::Text, "body over 65536 bytes"},
      {"huge-length", HttpKind::Image, "body over 8388608 bytes"},
      {"loop", HttpKind::Text, "Maximum (5) redirects followed"},
      {"to-file", HttpKind::Text, "not supported"},
      {"to-ftp", HttpKind::Image, "not supported"},
      {"to-javascript", HttpKind::Text, "Unsupported URL scheme"},
      {"corrupt.png", HttpKind::Image, "broken PNG"},
      {"huge.png", HttpKind::Image, "100000 x 100000 is over the limit"},
      {"giant.png", HttpKind::Image, "broken PNG"},
      {"bomb.png", HttpKind::Image, "broken PNG"},
      {"gzip-bomb", HttpKind::Text, "body over 65536 bytes"},
      {"gzip-bomb", HttpKind::Image, "body over 8388608 bytes"},
  };

  CurlHttp http(kLimits);
  const auto t0 = Clock::now();
  for (size_t i = 0; i < cases.size(); ++i) http.get(i + 1, url(cases[i].path), cases[i].kind);

  // Polls as a host does at the start of each frame, timing every poll, until all are in.
  std::vector<HttpReply> replies;
  std::vector<double> endedMs(cases.size() + 1, -1);
  test::FrameWaits polls;
  while (replies.size() < cases.size() && msSince(t0) < deadlineMs(EndsBy::WholeRequest) + 3 * kSlackMs) {
    const size_t before = replies.size();
    polls.call([&] { http.poll(replies); });
    for (size_t i = before; i < replies.size(); ++i)
      if (replies[i].id >= 1 && replies[i].id <= cases.size()) endedMs[replies[i].id] = msSince(t0);
    polls.pause();
  }
  std::printf("hostile server, per-frame poll: %s\n", polls.summary().c_str());
  ASSERT_EQ(replies.size(), cases.size());

  for (const HttpReply& r : replies) {
    ASSERT_GE(r.id, 1u);
    ASSERT_LE(r.id, cases.size());
    const Hostile& c = cases[r.id - 1];
    const double ms = endedMs[r.id];
    std::printf("  %-14s %-5s %7.0f ms  %s\n", c.path == refused ? "(refused)" : c.path.c_str(),
                c.kind == HttpKind::Text ? "text" : "image", ms, r.error.c_str());
    SCOPED_TRACE(c.path + (c.kind == HttpKind::Text ? " as text" : " as image"));
    if (c.errorHas.empty()) {
      EXPECT_TRUE(r.error.empty() && r.status == 200) << r.error;
      continue;
    }
    EXPECT_TRUE(r.networkError) << r.status;
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty() && r.rgba.empty() && r.width == 0 && r.height == 0);
    EXPECT_LT(ms, deadlineMs(c.endsBy) + kSlackMs);
  }
  EXPECT_LT(polls.worstMs(), polls.boundMs()) << polls.summary();
  EXPECT_LT(polls.p99Ms(), test::FrameWaits::kPromiseMs) << polls.summary();
}

// The worker must not sit in a transfer that never ends: dropping the client with slow and
// endless ones in flight returns at once.
TEST_F(HostileServerTest, DroppingTheClientMidTransferReturnsAtOnce) {
  auto http = std::make_unique<CurlHttp>(kLimits);
  uint64_t id = 1;
  for (const char* path : {"crawl", "drip", "silent"}) http->get(id++, url(path), HttpKind::Image);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<HttpReply> early;
  http->poll(early);
  EXPECT_TRUE(early.empty());
  const auto d0 = Clock::now();
  http.reset();
  EXPECT_LT(msSince(d0), 1000);
}

}  // namespace
}  // namespace lr
