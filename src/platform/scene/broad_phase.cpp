#include "platform/scene/broad_phase.h"

#include <algorithm>
#include <cmath>

namespace lr {

namespace {

constexpr size_t kGridFrom = 48;        // fewer boxes: every pair is checked
constexpr uint32_t kMaxCellsPerBox = 16;  // a box over more cells is paired with every box

bool touch(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

bool finite(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

}  // namespace

void BroadPhase::pairs(const std::vector<Box>& boxes, std::vector<Pair>& out) {
  out.clear();
  if (!std::all_of(boxes.begin(), boxes.end(), finite)) return allPairs(boxes, out, false);
  if (boxes.size() < kGridFrom) return allPairs(boxes, out, true);
  gridPairs(boxes, out);
  std::sort(out.begin(), out.end());
}

void BroadPhase::allPairs(const std::vector<Box>& boxes, std::vector<Pair>& out, bool prune) const {
  const auto n = static_cast<uint32_t>(boxes.size());
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i + 1; j < n; ++j)
      if (!prune || touch(boxes[i], boxes[j])) out.push_back({i, j});
}

void BroadPhase::gridPairs(const std::vector<Box>& boxes, std::vector<Pair>& out) {
  // Cells about as wide as the boxes are on average, no more of them than twice the boxes.
  Box all{INFINITY, INFINITY, -INFINITY, -INFINITY};
  double extent = 0;
  for (const Box& b : boxes) {
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    extent += std::max(b.x1 - b.x0, b.y1 - b.y0);
  }
  const double n = static_cast<double>(boxes.size());
  const double w = std::max(double{all.x1} - all.x0, 1e-6), h = std::max(double{all.y1} - all.y0, 1e-6);
  double cell = std::max(extent / n, 1e-6);
  if ((w / cell + 1) * (h / cell + 1) > 2 * n) cell = std::sqrt(w * h / (2 * n)) + std::max(w, h) / n;
  const auto cols = static_cast<uint32_t>(w / cell) + 1, rows = static_cast<uint32_t>(h / cell) + 1;
  auto col = [&](float x) { return std::min<uint32_t>(cols - 1, static_cast<uint32_t>((double{x} - all.x0) / cell)); };
  auto row = [&](float y) { return std::min<uint32_t>(rows - 1, static_cast<uint32_t>((double{y} - all.y0) / cell)); };

  entries_.clear();
  wide_.clear();
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const uint32_t c0 = col(b.x0), c1 = col(b.x1), r0 = row(b.y0), r1 = row(b.y1);
    if (uint64_t{c1 - c0 + 1} * (r1 - r0 + 1) > kMaxCellsPerBox) {
      wide_.push_back(i);
      continue;
    }
    for (uint32_t r = r0; r <= r1; ++r)
      for (uint32_t c = c0; c <= c1; ++c) entries_.push_back({r * cols + c, i});
  }
  // Counting sort of the entries by cell.
  cellStart_.assign(static_cast<size_t>(cols) * rows + 1, 0);
  for (const Entry& e : entries_) ++cellStart_[e.cell + 1];
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  sorted_.resize(entries_.size());
  for (const Entry& e : entries_) sorted_[cellStart_[e.cell]++] = e;
  for (size_t c = cellStart_.size() - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;

  // Two boxes share every cell over their common corner; the pair counts in the cell that
  // holds the lower left of their overlap only, so it is found once.
  for (uint32_t c = 0; c + 1 < cellStart_.size(); ++c) {
    for (uint32_t s = cellStart_[c]; s < cellStart_[c + 1]; ++s) {
      for (uint32_t t = s + 1; t < cellStart_[c + 1]; ++t) {
        const Box& a = boxes[sorted_[s].box];
        const Box& b = boxes[sorted_[t].box];
        if (!touch(a, b) || row(std::max(a.y0, b.y0)) * cols + col(std::max(a.x0, b.x0)) != c) continue;
        const auto [i, j] = std::minmax(sorted_[s].box, sorted_[t].box);
        out.push_back({i, j});
      }
    }
  }
  for (uint32_t wi : wide_)
    for (uint32_t j = 0; j < boxes.size(); ++j) {
      const bool wideToo = std::binary_search(wide_.begin(), wide_.end(), j);
      if (j == wi || (wideToo && j < wi) || !touch(boxes[wi], boxes[j])) continue;
      out.push_back(std::minmax(wi, j));
    }
}

}  // namespace lr
