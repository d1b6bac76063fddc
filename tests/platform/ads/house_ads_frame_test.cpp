// The ad layer adds no allocation to a steady frame: banners on screen, and a full-screen ad
// holding the game, each drawn every frame.
#include <gtest/gtest.h>

#include <memory>

#include "hosts/headless/headless_host.h"
#include "platform/ads/house_ads.h"
#include "platform/ads/primary_ads.h"
#include "support/allocation_counter.h"
#include "support/steady_scene.h"

namespace lr {
namespace {

// Everything that may allocate (building, loading, showing) happens outside the two counted
// stretches; the count is the difference between two readings of the heap counter.
TEST(HouseAdsFrame, AllocatesNothingOnceWarm) {
  HeadlessHost host;
  ClassRegistry classes;
  Runtime rt(host, classes);
  ads::HouseAdServer server(rt);
  test::SteadyScene scene;
  scene.build(rt, 100, 20);
  ads::PrimaryAds::Initialize([] {});
  // Half a second of frames, for the network's answer to arrive before anything is loaded from it.
  for (int i = 0; i < 30; ++i) rt.step(1.0f / 60);
  auto banner = std::make_shared<ads::BannerView>("b", ads::AdSize::Banner(), ads::AdPosition::Top);
  banner->LoadAd({});
  std::shared_ptr<ads::InterstitialAd> ad;
  ads::InterstitialAd::Load("i", {}, [&ad](std::shared_ptr<ads::InterstitialAd> a, const ads::AdError*) { ad = a; });
  // Both loads are answered and the buffers reach their size in these two seconds.
  for (int i = 0; i < 120; ++i) rt.step(1.0f / 60);
  // Without a banner on screen, a count of zero would prove nothing.
  ASSERT_EQ(server.visibleBanners().size(), 1u);

  long before = test::heapAllocations();
  for (int i = 0; i < 600; ++i) rt.step(1.0f / 60);
  EXPECT_EQ(test::heapAllocations() - before, 0) << "heap allocations in 600 frames with a banner";

  ASSERT_TRUE(ad);
  ad->Show();
  // Taking over the screen may allocate; only the steady frames after it are counted.
  for (int i = 0; i < 10; ++i) rt.step(1.0f / 60);
  ASSERT_TRUE(rt.modal());
  before = test::heapAllocations();
  for (int i = 0; i < 60; ++i) rt.step(1.0f / 60);
  EXPECT_EQ(test::heapAllocations() - before, 0) << "heap allocations in 60 frames under a full-screen ad";
}

}  // namespace
}  // namespace lr
