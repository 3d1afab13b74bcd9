// What both builds of the field use to find the pixels a segment may be
// nearest to: rectangles along the segment, cut row by row.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace render::style {

// The x-interval of a strip lo <= (x - ax) cx + dy <= hi on one row, dy the
// row's part and inv 1 / cx (0: cx too small, the strip runs along the
// row); false when the row lies outside it.
inline bool strip_on_row(double ax, double inv, double dy, double lo, double hi, double& xl, double& xh) {
  if (inv == 0) {
    if (dy < lo || dy > hi) return false;
    xl = -std::numeric_limits<double>::infinity(), xh = std::numeric_limits<double>::infinity();
    return true;
  }
  double a = ax + (lo - dy) * inv, b = ax + (hi - dy) * inv;
  if (a > b) std::swap(a, b);
  xl = a, xh = b;
  return true;
}

inline double inverse(double v) { return std::fabs(v) < 1e-12 ? 0.0 : 1.0 / v; }

// sin(theta / 2) for the turn from direction (px, py) to (qx, qy), both unit.
inline double half_turn_sine(double px, double py, double qx, double qy) {
  const double c = std::clamp(px * qx + py * qy, -1.0, 1.0);
  return std::sqrt((1 - c) / 2);
}

}  // namespace render::style
