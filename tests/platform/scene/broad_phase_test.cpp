// The grid that prunes the trigger step's pairs: it finds every pair of touching boxes once,
// in order, whatever the boxes' sizes, and rules nothing out for boxes that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/scene/broad_phase.h"

namespace lr {
namespace {

bool touch(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

struct Layout {
  const char* name;
  int boxes;
  float spread;   // boxes' corners lie in [0, spread) either way
  float maxSize;  // and their sides in [0, maxSize)
  int wideEvery;  // every so many a box over half the field (0: none)
};

class BroadPhaseLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(BroadPhaseLayout, FindsEveryTouchingPairOnceInOrder) {
  const Layout& l = GetParam();
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> at(0, l.spread), side(0, l.maxSize);
  std::vector<Box> boxes;
  for (int i = 0; i < l.boxes; ++i) {
    const float x = at(gen), y = at(gen);
    const float w = l.wideEvery && i % l.wideEvery == 0 ? l.spread / 2 : side(gen);
    boxes.push_back({x, y, x + w, y + side(gen)});
  }
  boxes.push_back(boxes[0]);                                        // the same box twice
  boxes.push_back({boxes[1].x1, boxes[1].y0, boxes[1].x1 + 1, boxes[1].y1});  // edge to edge
  std::vector<BroadPhase::Pair> want, got;
  for (uint32_t i = 0; i < boxes.size(); ++i)
    for (uint32_t j = i + 1; j < boxes.size(); ++j)
      if (touch(boxes[i], boxes[j])) want.push_back({i, j});
  BroadPhase bp;
  bp.pairs(boxes, got);
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
  ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a pair twice";
  std::erase_if(got, [&](const BroadPhase::Pair& p) { return !touch(boxes[p.first], boxes[p.second]); });
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BroadPhaseLayout,
                         ::testing::Values(Layout{"few", 20, 10, 3, 0}, Layout{"sparse", 2000, 200, 1.5f, 0},
                                           Layout{"crowded", 1500, 20, 4, 0}, Layout{"points", 500, 5, 0, 0},
                                           Layout{"with_wide_boxes", 1500, 60, 2, 97},
                                           Layout{"one_row", 1000, 1, 0.01f, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BroadPhase, ABoxThatIsNotFiniteRulesOutNothing) {
  std::vector<Box> boxes;
  for (float x = 0; x < 600; x += 10) boxes.push_back({x, 0, x + 1, 1});
  boxes[30].x1 = NAN;
  std::vector<BroadPhase::Pair> got;
  BroadPhase bp;
  bp.pairs(boxes, got);
  EXPECT_EQ(got.size(), 60u * 59 / 2);
}

}  // namespace
}  // namespace lr
