// Where closed polygons are filled, by the nonzero winding rule: the
// winding number at every pixel centre of a grid, and at any point from
// the nearest centre and the sides between the two.
#pragma once

#include <cstdint>
#include <vector>

#include <algorithm>
#include <cmath>

#include "render/progress.h"
#include "render/style/segment.h"

namespace render::style {

// The sides that reach each square cell of a grid over a box, for finding
// the sides near a point without looking at all of them.
class side_cells {
 public:
  // Cells of size cell (>= 1, larger where the box would need more than
  // 4096 a side) from (x0, y0); keep(s)
  // says which sides to hold (each is held in every cell its box reaches).
  template <class Keep>
  void build(const std::vector<segment>& sides, double x0, double y0, double x1, double y1, double cell, Keep&& keep);

  int columns() const { return cw_; }
  int rows() const { return ch_; }
  // floor((x - x0) / cell) within the grid, by truncation of the clamped
  // value: the same where it is not negative, and clamped alike where it is.
  int column_of(double x) const { return int(std::clamp((x - x0_) / cell_, 0.0, double(cw_ - 1))); }
  int row_of(double y) const { return int(std::clamp((y - y0_) / cell_, 0.0, double(ch_ - 1))); }
  // The sides held in cell (i, j), as [begin, end).
  const std::int32_t* begin(int i, int j) const { return in_.data() + first_[index(i, j)]; }
  const std::int32_t* end(int i, int j) const { return in_.data() + first_[index(i, j) + 1]; }

 private:
  std::size_t index(int i, int j) const { return std::size_t(j) * std::size_t(cw_) + std::size_t(i); }
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int cw_ = 0, ch_ = 0;
  std::vector<std::uint32_t> first_;
  std::vector<std::int32_t> in_;
};

class polygon_winding {
 public:
  // sides: the sides of closed contours, in output pixels; they must outlive
  // this. Serves progress once per row of the grid.
  bool build(const std::vector<segment>& sides, int width, int height, progress& p);
  // Files the sides by cells of the grid, so that at() looks only at those
  // near its point; before, it follows a ray across those of the point's
  // row (a few questions cost less than the filing).
  void index_sides();

  // At the centre of pixel (x, y) of the grid.
  int at_centre(int x, int y) const { return centre_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
  // Row y's, as at_centre reads them.
  const std::int8_t* centres(int y) const { return centre_.data() + std::size_t(y) * std::size_t(width_); }
  // At any point: from the nearest centre across the sides between, or by
  // a ray across the sides of its row (all sides off the grid) before
  // index_sides() or for a point off the grid.
  int at(double px, double py) const;

 private:
  int by_ray(double px, double py) const;

  const std::vector<segment>* sides_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<std::int8_t> centre_;  // saturating at +-127
  std::vector<std::uint32_t> row_first_;  // per row of the grid: its sides in row_sides_, from..to
  std::vector<std::int32_t> row_sides_;
  side_cells cells_;
  bool indexed_ = false;
};

// Where the line y = py crosses side g, and which way (+1 downwards); false
// when it does not (the lower end counts, the upper does not).
inline bool crosses(const segment& g, double py, double& x, int& way) {
  if ((g.y0 > py) == (g.y1 > py)) return false;
  x = g.x0 + (py - g.y0) * (double(g.x1) - g.x0) / (double(g.y1) - g.y0);
  way = g.y1 > g.y0 ? 1 : -1;
  return true;
}

template <class Keep>
void side_cells::build(const std::vector<segment>& sides, double x0, double y0, double x1, double y1, double cell,
                       Keep&& keep) {
  // Larger cells where the box is more than 4096 of them wide or high.
  cell = std::max({cell, (x1 - x0) / 4095, (y1 - y0) / 4095});
  x0_ = x0, y0_ = y0, cell_ = cell;
  cw_ = std::min(int((x1 - x0) / cell) + 1, 4096), ch_ = std::min(int((y1 - y0) / cell) + 1, 4096);
  first_.assign(std::size_t(cw_) * std::size_t(ch_) + 1, 0);
  const auto each_cell = [&](const segment& g, auto&& f) {
    const int j1 = row_of(std::max(g.y0, g.y1)), i0 = column_of(std::min(g.x0, g.x1)),
              i1 = column_of(std::max(g.x0, g.x1));
    for (int j = row_of(std::min(g.y0, g.y1)); j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) f(index(i, j));
  };
  for (std::size_t s = 0; s < sides.size(); ++s)
    if (keep(s)) each_cell(sides[s], [&](std::size_t k) { ++first_[k + 1]; });
  for (std::size_t k = 1; k < first_.size(); ++k) first_[k] += first_[k - 1];
  in_.resize(first_.back());
  std::vector<std::uint32_t> at(first_.begin(), first_.end() - 1);
  for (std::size_t s = 0; s < sides.size(); ++s)
    if (keep(s)) each_cell(sides[s], [&](std::size_t k) { in_[at[k]++] = std::int32_t(s); });
}

}  // namespace render::style
