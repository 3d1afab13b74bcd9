#include "render/style/polygon_winding.h"

#include <algorithm>
#include <cmath>

namespace render::style {

// Each row's centres from the crossings of its line: the winding of a point
// is the sum of the ways of the sides its ray to the right crosses.
bool polygon_winding::build(const std::vector<segment>& sides, int width, int height, progress& p,
                            std::vector<std::int32_t> weights) {
  sides_ = &sides;
  weights_ = std::move(weights);
  indexed_ = false;
  width_ = std::max(width, 0), height_ = std::max(height, 0);
  centre_.assign(std::size_t(width_) * std::size_t(height_), 0);
  if (width_ == 0 || height_ == 0) return true;
  // The rows whose lines y = py, r <= py < r + 1, a side may cross: it
  // crosses those with lo <= py < hi (crosses()), so r from floor(lo) to
  // ceil(hi) - 1. Kept for the rays of at().
  std::vector<std::uint32_t>& first = row_first_;
  first.assign(std::size_t(height_) + 1, 0);
  // Each side's rows, a to b (none when b < a); whole numbers by
  // truncation, exact within the clamps (the sides' coordinates are finite).
  std::vector<std::pair<int, int>> rows(sides.size());
  const double last = height_ - 1;
  for (std::size_t s = 0; s < sides.size(); ++s) {
    const segment& g = sides[s];
    int a = 0, b = -1;
    if (g.y0 != g.y1) {  // a level side crosses no line
      const double lo = std::min(g.y0, g.y1), hi = std::max(g.y0, g.y1);
      a = lo <= 0 ? 0 : lo >= last + 1 ? int(last) + 1 : int(lo);  // floor(lo), clamped
      if (hi <= 0)
        b = -1;
      else if (hi > last)
        b = int(last);
      else
        b = int(hi) - (double(int(hi)) < hi ? 0 : 1);  // ceil(hi) - 1
    }
    rows[s] = {a, b};
    for (int r = a; r <= b; ++r) ++first[std::size_t(r) + 1];
  }
  for (int r = 0; r < height_; ++r) first[std::size_t(r) + 1] += first[std::size_t(r)];
  std::vector<std::int32_t>& in = row_sides_;
  in.assign(first.back(), 0);
  // Filed by rows, and where each crosses its rows' centre lines, kept in
  // the same places (each row's crossings first in its share of them).
  std::vector<std::pair<double, int>> crossed(first.back());
  std::vector<std::uint32_t> crossings_in(std::size_t(height_), 0);
  {
    std::vector<std::uint32_t> at(first.begin(), first.end() - 1);
    for (std::size_t s = 0; s < sides.size(); ++s)
      for (int r = rows[s].first; r <= rows[s].second; ++r) {
        in[at[std::size_t(r)]++] = std::int32_t(s);
        double x;
        int way;
        if (crosses(sides[s], r + 0.5, x, way))
          crossed[first[std::size_t(r)] + crossings_in[std::size_t(r)]++] = {x, way * weight(s)};
      }
  }
  for (int y = 0; y < height_; ++y) {
    if (!p.serve()) return false;
    const auto crossings = crossed.begin() + std::ptrdiff_t(first[std::size_t(y)]);
    const auto crossings_end = crossings + std::ptrdiff_t(crossings_in[std::size_t(y)]);
    int w = 0;  // right of everything so far: every crossing's way
    for (auto k = crossings; k != crossings_end; ++k) w += k->second;
    std::sort(crossings, crossings_end);
    // A crossing at c counts for the centres x + 0.5 >= c: from pixel
    // ceil(c - 1/2) on (exact: c is far below 2^52). Runs between them.
    std::int8_t* row = centre_.data() + std::size_t(y) * std::size_t(width_);
    int x = 0;
    for (auto k = crossings; k != crossings_end; ++k) {
      const auto& [c, way] = *k;
      const double from = std::ceil(c - 0.5);
      if (from > x) {
        const int to = from < width_ ? int(from) : width_;
        std::fill(row + x, row + to, static_cast<std::int8_t>(std::clamp(w, -127, 127)));
        x = to;
      }
      w -= way;
    }
    std::fill(row + x, row + width_, static_cast<std::int8_t>(std::clamp(w, -127, 127)));
  }
  return true;
}

template <class Index>
void side_cells::file(const std::vector<segment>& sides, std::size_t count, Index&& index_of, double x0, double y0,
                      double x1, double y1, double cell) {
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
  for (std::size_t k = 0; k < count; ++k) each_cell(sides[index_of(k)], [&](std::size_t c) { ++first_[c + 1]; });
  for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
  in_.resize(first_.back());
  std::vector<std::uint32_t> at(first_.begin(), first_.end() - 1);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t s = index_of(k);
    each_cell(sides[s], [&](std::size_t c) { in_[at[c]++] = std::int32_t(s); });
  }
}

void side_cells::build(const std::vector<segment>& sides, const std::vector<std::int32_t>& listed, double x0,
                       double y0, double x1, double y1, double cell) {
  file(sides, listed.size(), [&](std::size_t k) { return std::size_t(listed[k]); }, x0, y0, x1, y1, cell);
}

void side_cells::build(const std::vector<segment>& sides, double x0, double y0, double x1, double y1, double cell) {
  file(sides, sides.size(), [](std::size_t k) { return k; }, x0, y0, x1, y1, cell);
}

void polygon_winding::index_sides() {
  if (indexed_ || !sides_ || width_ == 0 || height_ == 0) return;
  // Cells of a pixel, larger where the grid would need more than about
  // four million.
  const double cell = std::max(1.0, std::sqrt(double(width_) * height_ / double(1 << 22)));
  cells_.build(*sides_, 0, 0, width_, height_, cell);
  indexed_ = true;
}

// Within the grid's rows, only the sides filed in the row of py can cross
// its line.
int polygon_winding::by_ray(double px, double py) const {
  int w = 0;
  const auto add = [&](std::size_t s) {
    double x;
    int way;
    if (crosses((*sides_)[s], py, x, way) && x > px) w += way * weight(s);
  };
  if (py >= 0 && py < height_) {
    const std::size_t r = std::size_t(py);
    for (std::uint32_t k = row_first_[r]; k < row_first_[r + 1]; ++k) add(std::size_t(row_sides_[k]));
  } else {
    for (std::size_t s = 0; s < sides_->size(); ++s) add(s);
  }
  return w;
}

// From the centre q of the pixel p lies in: each side crossed on the way
// from q to p (counted in the cell where it is crossed, its end point
// excluded so that two sides meeting there count once) adds one when p
// lands on its left, (b - a) x (p - a) > 0, and takes one away otherwise.
// When q lies on a side, or the way runs along one, or q's winding is
// saturated, the ray decides.
int polygon_winding::at(double px, double py) const {
  if (!sides_) return 0;
  if (!indexed_ || !(px >= 0 && py >= 0 && px < width_ && py < height_)) return by_ray(px, py);
  const int cx = int(px), cy = int(py);
  const double qx = cx + 0.5, qy = cy + 0.5, rx = px - qx, ry = py - qy;
  int w = at_centre(cx, cy);
  // A centre saturated (more than 127 contours over one another, as
  // stacked marks are) says only that it is inside: the ray counts.
  if (w == 127 || w == -127) return by_ray(px, py);
  if (rx == 0 && ry == 0) return w;
  const int i0 = cells_.column_of(std::min(px, qx)), i1 = cells_.column_of(std::max(px, qx));
  const int j0 = cells_.row_of(std::min(py, qy)), j1 = cells_.row_of(std::max(py, qy));
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      for (const std::int32_t* s = cells_.begin(i, j); s != cells_.end(i, j); ++s) {
        const segment& g = (*sides_)[std::size_t(*s)];
        const double sx = double(g.x1) - g.x0, sy = double(g.y1) - g.y0;
        const double den = rx * sy - ry * sx;
        const double ax = g.x0 - qx, ay = g.y0 - qy;
        if (den == 0) {
          // Along the way: the centre's own winding says nothing of it.
          if (ax * ry - ay * rx == 0) return by_ray(px, py);
          continue;
        }
        const double t = (ax * sy - ay * sx) / den, u = (ax * ry - ay * rx) / den;
        if (t == 0 && u >= 0 && u <= 1) return by_ray(px, py);  // the centre lies on the side
        if (!(t > 0 && t <= 1 && u >= 0 && u < 1)) continue;
        if (cells_.column_of(qx + t * rx) != i || cells_.row_of(qy + t * ry) != j) continue;
        w += (sx * (py - g.y0) - sy * (px - g.x0) > 0 ? 1 : -1) * weight(std::size_t(*s));
      }
  return w;
}

}  // namespace render::style
