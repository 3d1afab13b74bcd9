// The geometry of the field's segment search (segment_search.cpp): each
// segment's frame, the convex areas it measures as the bounds they put on x
// along each row, and the rows and pixels they hold. Included by the style
// sources alone, which build without fused multiply-adds: the search's
// bounds decide which pixels a segment measures, and must be the same
// numbers on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "render/style/segment.h"
#include "render/style/segment_frame_kernels.h"

namespace render::style::search {

// sin(theta / 2) for the turn from direction (px, py) to (qx, qy), both unit.
inline double half_turn_sine(double px, double py, double qx, double qy) {
  const double c = std::clamp(px * qx + py * qy, -1.0, 1.0);
  return std::sqrt((1 - c) * 0.5);  // halved exactly, as a division by 2 would
}

// A convex area of a segment's frame, cut by the rows: the half-planes
// (p - a).(cu u + cn n) <= h that bound it, each as the bound it puts on x
// along a row, x <= or >= c0 + c1 (y + 0.5 - ay), or where its edge runs
// along the rows (|cx| too small), on the rows themselves; and the rows it
// spans (from its corners, which hold it).
struct convex_area {
  double lower_c0[8], lower_c1[8], upper_c0[8], upper_c1[8];
  int lowers = 0, uppers = 0;
  double ey_lo = -std::numeric_limits<double>::infinity(), ey_hi = std::numeric_limits<double>::infinity();
  double ylo = 0, yhi = 0;
};

inline void add_side(convex_area& area, const segment_frame& f, double cu, double cn, double h) {
  // (x - ax) cx + ey cy <= h.
  const double cx = cu * f.ux - cn * f.uy, cy = cu * f.uy + cn * f.ux;
  const double inv = inverse(cx);
  if (inv == 0) {
    if (cy > 0) area.ey_hi = std::min(area.ey_hi, h / cy);
    if (cy < 0) area.ey_lo = std::max(area.ey_lo, h / cy);
    if (cy == 0 && h < 0) area.ey_hi = -std::numeric_limits<double>::infinity();
    return;
  }
  const double c0 = f.ax + h * inv, c1 = -cy * inv;
  if (cx > 0)
    area.upper_c0[area.uppers] = c0, area.upper_c1[area.uppers++] = c1;
  else
    area.lower_c0[area.lowers] = c0, area.lower_c1[area.lowers++] = c1;
}

// A pair of a rectangle's parallel sides as the bounds they put on x along
// the row whose centre line lies ey0 below a: lower + ey0 c1 <= x <=
// upper + ey0 c1. They are the bounds add_side gives each side, from one
// division for both (the frame's: 1 / -v is -(1 / v)).
struct slab {
  double lower, upper, c1;
};

// The sides across u, lo <= (p - a).u <= hi: add_side's (1, 0, hi) and
// (-1, 0, -lo). Only where f.inv_ux is not 0.
[[gnu::always_inline]] inline slab across_u(const segment_frame& f, double lo, double hi) {
  const double c1 = -f.uy * f.inv_ux, at_hi = f.ax + hi * f.inv_ux, at_lo = f.ax + lo * f.inv_ux;
  return f.ux > 0 ? slab{at_lo, at_hi, c1} : slab{at_hi, at_lo, c1};
}

// The sides along u, alo <= (p - a).n <= ahi: add_side's (0, 1, ahi) and
// (0, -1, -alo). Only where f.inv_uy is not 0.
[[gnu::always_inline]] inline slab along_u(const segment_frame& f, double alo, double ahi) {
  const double c1 = f.ux * f.inv_uy, at_alo = f.ax + -(alo * f.inv_uy), at_ahi = f.ax + -(ahi * f.inv_uy);
  return f.uy > 0 ? slab{at_ahi, at_alo, c1} : slab{at_alo, at_ahi, c1};
}

[[gnu::always_inline]] inline void add_slab(convex_area& area, const slab& s) {
  area.lower_c0[area.lowers] = s.lower, area.lower_c1[area.lowers++] = s.c1;
  area.upper_c0[area.uppers] = s.upper, area.upper_c1[area.uppers++] = s.c1;
}

// The least and the greatest y of the rectangle lo <= (p - a).u <= hi,
// alo <= (p - a).n <= ahi, from its corners.
[[gnu::always_inline]] inline void y_range(const segment_frame& f, double lo, double hi, double alo, double ahi,
                                           double& ylo, double& yhi) {
  const double y0 = f.ay + lo * f.uy + alo * f.ux, y1 = f.ay + lo * f.uy + ahi * f.ux;
  const double y2 = f.ay + hi * f.uy + alo * f.ux, y3 = f.ay + hi * f.uy + ahi * f.ux;
  ylo = std::min(std::min(y0, y1), std::min(y2, y3)), yhi = std::max(std::max(y0, y1), std::max(y2, y3));
}

// The rows first..last of rows rows whose centres y + 0.5 lie in
// [ylo, yhi] (none when first > last), clamped while in double so that a
// segment far outside converts without overflow.
[[gnu::always_inline]] inline void rows_within(double ylo, double yhi, int rows, int& first, int& last) {
  const double a = std::clamp(ylo - 0.5, -1.0, double(rows)), b = std::clamp(yhi - 0.5, -1.0, double(rows));
  first = int(a), last = int(b);
  first += double(first) < a ? 1 : 0;  // rounded up
  last -= double(last) > b ? 1 : 0;    // and down
  first = std::max(first, 0), last = std::min(last, rows - 1);
}

// The rectangle lo <= (p - a).u <= hi, alo <= (p - a).n <= ahi: the sides
// add_side(f, 1, 0, hi), (-1, 0, -lo), (0, 1, ahi), (0, -1, -alo) make, into
// area (in place: an area is a few hundred bytes).
inline void rectangle(convex_area& area, const segment_frame& f, double lo, double hi, double alo, double ahi) {
  area.lowers = area.uppers = 0;
  area.ey_lo = -std::numeric_limits<double>::infinity(), area.ey_hi = std::numeric_limits<double>::infinity();
  if (f.inv_ux != 0) {
    add_slab(area, across_u(f, lo, hi));
  } else {
    add_side(area, f, 1, 0, hi);
    add_side(area, f, -1, 0, -lo);
  }
  if (f.inv_uy != 0) {
    add_slab(area, along_u(f, alo, ahi));
  } else {
    add_side(area, f, 0, 1, ahi);
    add_side(area, f, 0, -1, -alo);
  }
  y_range(f, lo, hi, alo, ahi, area.ylo, area.yhi);
}

// The x-interval of the area on the row whose centre line lies ey0 below
// a; false when the row misses it.
[[gnu::always_inline]] inline bool area_on_row(const convex_area& area, double ey0, double& xl, double& xh) {
  if (ey0 < area.ey_lo || ey0 > area.ey_hi) return false;
  for (int k = 0; k < area.lowers; ++k) xl = std::max(xl, area.lower_c0[k] + ey0 * area.lower_c1[k]);
  for (int k = 0; k < area.uppers; ++k) xh = std::min(xh, area.upper_c0[k] + ey0 * area.upper_c1[k]);
  return xl <= xh;
}

// The pixel centres x + 0.5 in [lo, hi] on a row width wide: false when
// there are none.
[[gnu::always_inline]] inline bool span_of(double lo, double hi, int width, int& x0, int& x1) {
  const double from = std::max(lo - 0.5, 0.0), to = std::min(hi - 0.5, double(width - 1));
  if (!(from <= to)) return false;
  x0 = int(from);
  x0 += double(x0) < from ? 1 : 0;
  x1 = int(to);
  return true;
}

// How far the half wedge of a mild turn from a to b reaches beyond the
// vertex (at most a pixel), or -1: a turn that needs its own area (a sharp
// one, or a point on either side). The same at a's end and at b's start.
[[gnu::always_inline]] inline double mild_turn(const segment_frame& a, const segment_frame& b, double reach) {
  if (!(a.inv_len2 > 0) || !(b.inv_len2 > 0)) return -1.0;
  const double e = reach * half_turn_sine(a.ux, a.uy, b.ux, b.uy);
  return e <= 1 ? e : -1.0;
}

}  // namespace render::style::search
