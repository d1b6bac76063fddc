// The libcurl client against a real server on 127.0.0.1: what each kind of answer becomes,
// the limits, and that nothing here waits for the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "hosts/native/curl_http.h"
#include "hosts/native/image_decode.h"
#include "hosts/native/png_io.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

using Clock = std::chrono::steady_clock;

RgbaImage gradient(int w, int h) {
  RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(x * 16);
      p[1] = static_cast<uint8_t>(y * 16);
      p[2] = 200;
      p[3] = 255;
    }
  return img;
}

std::string pngBytes(const RgbaImage& img, const test::TempDir& dir) {
  std::string why;
  const std::string file = dir.path("encode.png");
  EXPECT_TRUE(writePng(file, img, why)) << why;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::string out;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

std::string jpegBytes(const RgbaImage& img, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(img.width);
  c.image_height = static_cast<JDIMENSION>(img.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(img.width) * 3);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = img.at(0, static_cast<int>(c.next_scanline));
    for (int x = 0; x < img.width; ++x)
      for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x) * 3 + k] = src[x * 4 + k];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// A progressive JPEG of one colour whose last scan comes `scans` times more: each is a valid
// scan that the decoder reads (and warns of), a pass over every block for a few bytes of file.
std::string manyScans(int side, int scans) {
  RgbaImage flat(side, side);
  std::fill(flat.pixels.begin(), flat.pixels.end(), uint8_t{128});
  const std::string jpeg = jpegBytes(flat, true);
  const size_t last = jpeg.rfind("\xff\xda");
  const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);
  std::string out = jpeg.substr(0, jpeg.size() - 2);
  for (int i = 0; i < scans; ++i) out += scan;
  return out + "\xff\xd9";
}

// Polls like a host at the start of each frame, until `n` replies are in (or 20 s pass).
std::vector<HttpReply> waitFor(CurlHttp& http, size_t n) {
  std::vector<HttpReply> out;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (out.size() < n && Clock::now() < until) {
    http.poll(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return out;
}

class CurlHttpTest : public ::testing::Test {
 protected:
  CurlHttpTest() {
    const RgbaImage tile = gradient(16, 8);
    const std::string png = pngBytes(tile, dir_);
    const std::string jpeg = jpegBytes(tile);
    dir_.write("link.txt", "https://store.example.com/app?id=1");
    dir_.write("tile.png", png);
    dir_.write("tile.jpg", jpeg);
    dir_.write("exact.txt", std::string(64 * 1024, 'a'));
    dir_.write("big.txt", std::string(64 * 1024 + 1, 'a'));
    dir_.write("corrupt.png", png.substr(0, 8) + std::string(200, '\x5a'));
    dir_.write("cut.png", png.substr(0, png.size() / 2));
    dir_.write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    dir_.write("wide.png", pngBytes(gradient(4097, 1), dir_));
    dir_.write("scans.jpg", manyScans(1024, 20000));
    dir_.write("slow.jpg", manyScans(1024, 3000));
    dir_.write("large.png", pngBytes(gradient(1000, 500), dir_));
    dir_.write("large.jpg", jpegBytes(gradient(2000, 1000)));
    // Over 8 MB: a PNG signature and noise, so only the size can refuse it.
    std::string huge = png.substr(0, 8);
    huge.resize(8 * 1024 * 1024 + 1, '\x17');
    dir_.write("huge.png", huge);
  }

  test::TempDir dir_;
  test::HttpServer server_{dir_.path("")};
};

TEST_F(CurlHttpTest, EachKindOfAnswer) {
  struct Case {
    std::string path;
    HttpKind kind;
    bool networkError;
    int status;
    std::string errorHas;  // empty: no error text
  };
  const Case cases[] = {
      {"link.txt", HttpKind::Text, false, 200, ""},
      {"exact.txt", HttpKind::Text, false, 200, ""},
      {"tile.png", HttpKind::Image, false, 200, ""},
      {"tile.jpg", HttpKind::Image, false, 200, ""},
      // An error status is an answer without a body: never a link or a picture.
      {"link.txt?status=404", HttpKind::Text, false, 404, "HTTP status 404"},
      {"tile.png?status=500", HttpKind::Image, false, 500, "HTTP status 500"},
      {"missing.txt", HttpKind::Text, false, 404, "HTTP status 404"},
      {"big.txt", HttpKind::Text, true, 200, "body over 65536 bytes"},
      {"big.txt?chunked=1", HttpKind::Text, true, 200, "body over 65536 bytes"},
      {"huge.png", HttpKind::Image, true, 200, "body over 8388608 bytes"},
      {"huge.png?chunked=1", HttpKind::Image, true, 200, "body over 8388608 bytes"},
      {"wide.png", HttpKind::Image, true, 200, "4097 x 1 is over the limit of 4096 x 4096"},
      {"scans.jpg", HttpKind::Image, true, 200, "JPEG of more than 64 scans: over the decode budget"},
      {"corrupt.png", HttpKind::Image, true, 200, "broken PNG"},
      {"cut.png", HttpKind::Image, true, 200, "broken PNG"},
      {"cut.jpg", HttpKind::Image, true, 200, "broken JPEG"},
      {"link.txt", HttpKind::Image, true, 200, "not a PNG or JPEG picture"},
  };
  CurlHttp http;
  for (size_t i = 0; i < std::size(cases); ++i) http.get(i + 1, server_.url(cases[i].path), cases[i].kind);
  const std::vector<HttpReply> replies = waitFor(http, std::size(cases));
  ASSERT_EQ(replies.size(), std::size(cases));
  for (const HttpReply& r : replies) {
    ASSERT_GE(r.id, 1u);
    ASSERT_LE(r.id, std::size(cases));
    const Case& c = cases[r.id - 1];
    SCOPED_TRACE(c.path);
    EXPECT_EQ(r.networkError, c.networkError) << r.error;
    if (r.status != 0 || !c.networkError) {
      EXPECT_EQ(r.status, c.status);
    }
    if (c.errorHas.empty())
      EXPECT_EQ(r.error, "");
    else
      EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    const bool ok = !c.networkError && c.status == 200;
    if (!ok) {
      EXPECT_TRUE(r.body.empty() && r.rgba.empty());
    }
    if (ok && c.kind == HttpKind::Image) {
      EXPECT_EQ(r.width, 16);
      EXPECT_EQ(r.height, 8);
      ASSERT_EQ(r.rgba.size(), 16u * 8 * 4);
      // The JPEG is lossy; both keep the gradient's blue roughly and the alpha exactly.
      EXPECT_NEAR(r.rgba[2], 200, 16);
      EXPECT_EQ(r.rgba[3], 255);
    }
  }
  for (const HttpReply& r : replies) {
    if (r.id == 1) {
      EXPECT_EQ(r.body, "https://store.example.com/app?id=1");
    }
  }
}

TEST_F(CurlHttpTest, RefusedAndUnansweredAddressesAreNetworkErrors) {
  CurlHttp http(HttpLimits{.totalTimeoutMs = 400});
  http.get(1, "file:///etc/passwd", HttpKind::Text);
  http.get(2, "ftp://127.0.0.1/x", HttpKind::Text);
  std::vector<HttpReply> now;
  http.poll(now);  // refused without the network, so already there
  ASSERT_EQ(now.size(), 2u);
  EXPECT_TRUE(now[0].networkError && now[1].networkError);
  EXPECT_NE(now[0].error.find("not an http or https address"), std::string::npos);

  http.get(3, "http://127.0.0.1:1/link.txt", HttpKind::Text);  // nothing listens there
  http.get(4, server_.url("link.txt?delay=3"), HttpKind::Text);  // slower than the limit
  const std::vector<HttpReply> later = waitFor(http, 2);
  ASSERT_EQ(later.size(), 2u);
  for (const HttpReply& r : later) {
    EXPECT_TRUE(r.networkError) << r.id;
    EXPECT_TRUE(r.body.empty());
  }
}

// A host calls get and poll on its main thread once a frame: neither may wait for an answer,
// however slow. The client's limits are the defaults here, so the 30 s timeout never fires.
TEST_F(CurlHttpTest, SlowAnswersNeverHoldUpTheCaller) {
  auto http = std::make_unique<CurlHttp>();
  const auto t0 = Clock::now();
  http->get(1, server_.url("tile.png?delay=1"), HttpKind::Image);
  http->get(2, server_.url("link.txt?delay=5"), HttpKind::Text);
  std::vector<HttpReply> out;
  int polls = 0;
  double worstMs = 0;
  while (out.empty() && Clock::now() - t0 < std::chrono::seconds(10)) {
    const auto p0 = Clock::now();
    http->poll(out);
    worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - p0).count());
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, 1u);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(900));
  EXPECT_GT(polls, 50);
  EXPECT_LT(worstMs, 200);  // far below the answer's delay: a poll never waits for one
  // Dropping the client with the second transfer still in flight ends without waiting for it.
  const auto d0 = Clock::now();
  http.reset();
  EXPECT_LT(Clock::now() - d0, std::chrono::seconds(2));
}

// Tiles are shown at 120 pixels: a large picture comes back reduced by a whole factor to at
// most twice that, its shape kept (a JPEG by the decoder's own scaling first).
TEST_F(CurlHttpTest, PicturesComeBackReducedToTheSizeTheyAreUsedAt) {
  CurlHttp http;
  http.get(1, server_.url("large.png"), HttpKind::Image);
  http.get(2, server_.url("large.jpg"), HttpKind::Image);
  const std::vector<HttpReply> replies = waitFor(http, 2);
  ASSERT_EQ(replies.size(), 2u);
  for (const HttpReply& r : replies) {
    SCOPED_TRACE(r.id);
    ASSERT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.width, r.id == 1 ? 200 : 125);
    EXPECT_EQ(r.height, r.id == 1 ? 100 : 63);
    EXPECT_EQ(r.rgba.size(), static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4);
    EXPECT_NEAR(r.rgba[2], 200, 16);  // the gradient's blue, averaged
  }
}

// Without the scan budget, a picture of 3,000 scans takes seconds to decode: meanwhile a
// text comes and goes, and letting the client go (a quit) waits neither for the decode nor
// for a transfer whose server answers nothing.
TEST_F(CurlHttpTest, ASlowDecodeHoldsUpNoTransferAndNoQuit) {
  auto http = std::make_unique<CurlHttp>(HttpLimits{.maxJpegScans = 1 << 30});
  http->get(1, server_.url("slow.jpg"), HttpKind::Image);
  http->get(2, server_.url("link.txt?delay=30"), HttpKind::Text);  // stalled
  std::this_thread::sleep_for(std::chrono::milliseconds(300));    // the decode is under way
  const auto t0 = Clock::now();
  http->get(3, server_.url("link.txt"), HttpKind::Text);
  const std::vector<HttpReply> text = waitFor(*http, 1);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].id, 3u);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
  const auto q0 = Clock::now();
  http.reset();
  const double quitMs = std::chrono::duration<double, std::milli>(Clock::now() - q0).count();
  std::printf("quit with a decode and a stalled transfer in flight: %.1f ms\n", quitMs);
  EXPECT_LT(quitMs, 200);
}

TEST(ImageDecode, AProgressiveJpegIsDecodedWithinItsScanBudget) {
  std::string why;
  const auto t0 = Clock::now();
  const std::string scans = manyScans(1024, 20000);
  EXPECT_FALSE(decodeImage(scans, {}, why));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_EQ(why, "JPEG of more than 64 scans: over the decode budget");
  std::printf("20,000 scans (%zu bytes) refused in %.1f ms\n", scans.size(), ms);
  EXPECT_LT(ms, 2000);
  const auto fine = decodeImage(jpegBytes(gradient(64, 64), true), {}, why);  // ten scans
  ASSERT_TRUE(fine) << why;
  EXPECT_EQ(fine->width, 64);
}

TEST(ImageDecode, RefusesBadSizesFromTheHeaderAlone) {
  std::string why;
  EXPECT_FALSE(decodeImage("", {}, why));
  EXPECT_EQ(why, "not a PNG or JPEG picture");
  const std::string jpegHead = "\xff\xd8\xff";
  EXPECT_FALSE(decodeImage(jpegHead, {}, why));
  EXPECT_NE(why.find("broken JPEG"), std::string::npos) << why;
}

}  // namespace
}  // namespace lr
