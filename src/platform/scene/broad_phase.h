// The trigger step's pruning: of many axis-aligned boxes, the pairs that may overlap, found
// through a uniform grid over the boxes so that the work follows the boxes and their
// neighbours rather than the square of their number.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace lr {

struct Box {
  float x0, y0, x1, y1;
};

class BroadPhase {
 public:
  using Pair = std::pair<uint32_t, uint32_t>;
  // Every pair (i < j) of boxes that touch or overlap, and perhaps a few more that nearly
  // do, in increasing order of i, then j. Boxes with a coordinate that is not finite pair
  // with every other box (nothing can be ruled out for them).
  void pairs(const std::vector<Box>& boxes, std::vector<Pair>& out);

 private:
  void allPairs(const std::vector<Box>& boxes, std::vector<Pair>& out, bool prune) const;
  void gridPairs(const std::vector<Box>& boxes, std::vector<Pair>& out);

  struct Entry {
    uint32_t cell, box;
  };
  std::vector<Entry> entries_;
  std::vector<Entry> sorted_;
  std::vector<uint32_t> cellStart_;
  std::vector<uint32_t> wide_;  // boxes over too many cells, paired with every box
};

}  // namespace lr
