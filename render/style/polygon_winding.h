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
  // 4096 a side) from (x0, y0), holding the sides listed (each in every
  // cell its box reaches, in the list's order), or every side.
  void build(const std::vector<segment>& sides, const std::vector<std::int32_t>& listed, double x0, double y0,
             double x1, double y1, double cell);
  void build(const std::vector<segment>& sides, double x0, double y0, double x1, double y1, double cell);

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
  // build()'s: count sides, index_of(k) the k-th.
  template <class Index>
  void file(const std::vector<segment>& sides, std::size_t count, Index&& index_of, double x0, double y0, double x1,
            double y1, double cell);
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int cw_ = 0, ch_ = 0;
  std::vector<std::uint32_t> first_;
  std::vector<std::int32_t> in_;
};

class polygon_winding {
 public:
  // sides: the sides of closed contours, in output pixels; they must outlive
  // this. Each counts weights[s] times (once each without weights: a
  // contour drawn many times over at one place is given once, with its
  // count). Serves progress once per row of the grid.
  bool build(const std::vector<segment>& sides, int width, int height, progress& p,
             std::vector<std::int32_t> weights = {});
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
  int weight(std::size_t s) const { return weights_.empty() ? 1 : weights_[s]; }

  const std::vector<segment>* sides_ = nullptr;
  std::vector<std::int32_t> weights_;  // per side; empty: 1 each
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

}  // namespace render::style
