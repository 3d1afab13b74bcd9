// The field's search by flooding (signed_distance.h): where the segments'
// areas overlap many times over (wide strokes or glows round a detailed
// outline), each segment measures only the pixels it can be nearest to,
// found from its own pixels outward, instead of its whole area; the same
// pixels come out with the same segments as segment_search.cpp gives.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/style/segment_areas.h"
#include "render/style/signed_distance.h"

namespace render::style {

namespace {

using namespace search;

constexpr double pad = 1.0 / 1024;  // rounding's margin, as the areas have it

// The squared distance from pixel (x, y)'s centre to the segment of frame
// f, by the search's own operations in its order (span_measure::one), so
// that a pixel measured here keeps the bits it would keep there; and t, the
// position of its nearest point along the segment before it is clamped.
[[gnu::always_inline]] inline double measured2(const segment_frame& f, int x, int y, double& along) {
  const double ey0 = y + 0.5 - f.ay, along_y = ey0 * f.dy;
  const double ex0 = x + 0.5 - f.ax;
  double t = (ex0 * f.dx + along_y) * f.inv_len2;
  along = t;
  t = 0.0 < t ? t : 0.0;
  t = t < 1.0 ? t : 1.0;
  const double ex = ex0 - t * f.dx, ey = ey0 - t * f.dy;
  return ex * ex + ey * ey;
}

// How far the segment's farthest point lies beyond the picture's sides (0
// within), and how far its nearest does at least.
void beyond_picture(const segment& g, int width, int height, double& most, double& least) {
  most = 0;
  for (const double x : {double(g.x0), double(g.x1)}) most = std::max({most, -x, x - width});
  for (const double y : {double(g.y0), double(g.y1)}) most = std::max({most, -y, y - height});
  const double bx = std::max({0.0, std::min(g.x0, g.x1) - double(width), -double(std::max(g.x0, g.x1))});
  const double by = std::max({0.0, std::min(g.y0, g.y1) - double(height), -double(std::max(g.y0, g.y1))});
  least = std::sqrt(bx * bx + by * by);
}

// The pixels of rows whose centres lie within r of the segment, row by row:
// each row's span from the part of the segment within r of the row's
// centre line, widened by r (a few pixels more than the round ends hold).
template <class F>
void pixels_near(const segment& g, double r, int width, int height, F&& each) {
  const double ylo = std::min(g.y0, g.y1) - r, yhi = std::max(g.y0, g.y1) + r;
  int first = 0, last = -1;
  rows_within(ylo, yhi, height, first, last);
  const double dx = double(g.x1) - g.x0, dy = double(g.y1) - g.y0;
  for (int y = first; y <= last; ++y) {
    const double cy = y + 0.5;
    // The segment's x over y in [cy - r, cy + r].
    double xa = g.x0, xb = g.x1;
    if (dy != 0) {
      const double ta = std::clamp((cy - r - g.y0) / dy, 0.0, 1.0), tb = std::clamp((cy + r - g.y0) / dy, 0.0, 1.0);
      xa = g.x0 + ta * dx, xb = g.x0 + tb * dx;
    }
    int x0 = 0, x1 = -1;
    if (!span_of(std::min(xa, xb) - r, std::max(xa, xb) + r, width, x0, x1)) continue;
    for (int x = x0; x <= x1; ++x) each(x, y);
  }
}

}  // namespace

// Whether flooding costs less than measuring every segment's areas: those
// cost the outline's length times the reach across it, the flood about
// eight passes over the picture's pixels (its bounds' sweeps, and the
// pixels each segment can be nearest to, a few times over where the
// outline's segments are short) and a dozen pixels a segment. Measured on
// checkerboards of squares of 1 to 16 pixels with strokes of 1 to 100, and
// on the benchmarks' mask and title, where the areas stay the quicker.
// The lengths bounded first, |dx| + |dy| above and the larger of the two
// below (each sum in the same order, rounding keeping it on its side, with
// a margin besides): the roots only when the bounds do not decide.
bool signed_distance::flood_pays() const {
  const double across = reach_inside_ + reach_outside_;
  const double limit = 8.0 * double(width_) * double(height_) + 12.0 * double(segments_.size());
  double most = 0, least = 0;
  for (const segment& g : segments_) {
    const double dx = std::fabs(double(g.x1) - g.x0), dy = std::fabs(double(g.y1) - g.y0);
    most += (dx + dy + 1) * across, least += (std::max(dx, dy) + 1) * across;
  }
  if (most * (1 + 1e-9) < limit) return false;
  if (least > limit * (1 + 1e-9)) return true;
  double areas = 0;
  for (const segment& g : segments_) {
    const double dx = double(g.x1) - g.x0, dy = double(g.y1) - g.y0;
    areas += (std::sqrt(dx * dx + dy * dy) + 1) * across;
  }
  return areas > limit;
}

// The flood, in two steps.
//
// Bounds: each pixel's distance to some segment, an upper bound on its
// distance to the outline: each segment measures the pixels within three
// quarters of a pixel of it, then two sweeps over the picture (down and right, then
// up and left) hand each pixel its neighbours' segments where they are
// nearer than its own.
//
// Then every segment s, in the outline's order, measures the pixels it can
// be nearest to, each as the search measures it (the nearer kept, the
// first at a tie), by flooding from the pixels beside it through the eight
// neighbours of each pixel it may be nearest to ("alive": within its
// bound plus 2 r of s, r below). Why every pixel p whose nearest segment
// is s is reached: every point x between p and its nearest point q on s has
// q for its nearest point on the outline too (were another part of the
// outline nearer to x, it would be nearer to p, by the triangle
// inequality). Take the points x_k at 1, 2, ... from p towards q, and the
// pixels c_k that hold them (clamped to the picture): each c_k is the one
// before's neighbour or the same pixel (the steps are 1 long), lies within r
// of x_k (r = (1/2 + how far q may lie beyond the picture) sqrt 2), so that
// its distance to s exceeds its distance to any other segment by at most
// 2 r: it is alive. So is the pixel that holds q itself, a neighbour of
// the last, which lies within r of s: the flood starts from those.
// A segment within rounding of the nearest is reached the same way (the
// margins carry a pad far above the rounding). So each pixel meets, in the
// segments' order, every segment the areas' search would keep for it (and
// some others it would not, farther than those, which change nothing: a
// pixel keeps the first segment it meets whose distance is below the float
// it holds, and none of those comes after the nearest). Pixels farther than
// reach from every segment come out far either way (settled by the build).
bool signed_distance::flood_segments(progress& p, float* best2) {
  const int w = width_, h = height_;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  std::vector<float> bound(n, std::numeric_limits<float>::infinity());  // squared
  std::vector<std::int32_t> mark(n, -1);  // the bound's segment; then the last segment to look at a pixel
  const auto bound_at = [&](std::size_t c, std::int32_t s, double px, double py) {
    const double d2 = distance2(segments_[std::size_t(s)], px, py);
    if (d2 < bound[c]) bound[c] = float(d2), mark[c] = s;
  };
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (i % 16384 == 0 && !p.serve()) return false;
    const segment_frame f = frame_of(segments_[i]);
    pixels_near(segments_[i], 0.75, w, h, [&](int x, int y) {
      const std::size_t c = std::size_t(y) * std::size_t(w) + std::size_t(x);
      double t;
      const double d2 = measured2(f, x, y, t);
      if (d2 < bound[c]) bound[c] = float(d2), mark[c] = std::int32_t(i);
    });
  }
  // A neighbour's segment, where it has one and it is not the pixel's own.
  const auto offer = [&](std::size_t c, std::size_t from, double px, double py) {
    const std::int32_t s = mark[from];
    if (s >= 0 && s != mark[c]) bound_at(c, s, px, py);
  };
  for (int y = 0; y < h; ++y) {
    if (!p.serve()) return false;
    const std::size_t row = std::size_t(y) * std::size_t(w);
    const double py = y + 0.5;
    for (int x = 0; x < w; ++x) {
      const std::size_t c = row + std::size_t(x);
      if (x > 0) offer(c, c - 1, x + 0.5, py);
      if (y > 0) {
        if (x > 0) offer(c, c - std::size_t(w) - 1, x + 0.5, py);
        offer(c, c - std::size_t(w), x + 0.5, py);
        if (x + 1 < w) offer(c, c - std::size_t(w) + 1, x + 0.5, py);
      }
    }
    for (int x = w - 2; x >= 0; --x) offer(row + std::size_t(x), row + std::size_t(x) + 1, x + 0.5, py);
  }
  for (int y = h - 1; y >= 0; --y) {
    if (!p.serve()) return false;
    const std::size_t row = std::size_t(y) * std::size_t(w);
    const double py = y + 0.5;
    for (int x = w - 1; x >= 0; --x) {
      const std::size_t c = row + std::size_t(x);
      if (x + 1 < w) offer(c, c + 1, x + 0.5, py);
      if (y + 1 < h) {
        if (x + 1 < w) offer(c, c + std::size_t(w) + 1, x + 0.5, py);
        offer(c, c + std::size_t(w), x + 0.5, py);
        if (x > 0) offer(c, c + std::size_t(w) - 1, x + 0.5, py);
      }
    }
    for (int x = 1; x < w; ++x) offer(row + std::size_t(x), row + std::size_t(x) - 1, x + 0.5, py);
  }

  std::fill(mark.begin(), mark.end(), -1);
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (i % 16384 == 0 && !p.serve()) return false;
    const segment& g = segments_[i];
    double most = 0, least = 0;
    beyond_picture(g, w, h, most, least);
    if (least > reach_ + 1) continue;  // no pixel's centre lies within reach of it
    const auto s = std::int32_t(i);
    const segment_frame f = frame_of(g);
    // A pixel's nearest point lies within reach of it, so no farther than
    // reach beyond the picture.
    const double r = (0.5 + std::min(most, reach_)) * std::sqrt(2.0);
    const double limit = reach_ + r + pad, limit2 = limit * limit, margin = 2 * r + pad;
    double t_lo, t_hi;
    measured_ends(s, t_lo, t_hi);
    // Measures pixel c at (x, y) if s may be nearest to it (where the
    // nearest point is an end that another segment measures, the pixel
    // does not take s, but the flood goes on through it): true when so.
    const auto measure = [&](std::size_t c, int x, int y) {
      mark[c] = s;
      double t;
      const double d2 = measured2(f, x, y, t);
      if (d2 > limit2) return false;
      const double b = std::sqrt(double(bound[c])) + margin;
      if (d2 > b * b) return false;
      const double old2 = best2[c];
      if (t > t_lo && t < t_hi && d2 < old2) best2[c] = float(d2), nearest_[c] = s;
      return true;
    };
    pixels_near(g, r + pad, w, h, [&](int x, int y) {
      const std::size_t c = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (mark[c] != s && measure(c, x, y)) stack.push_back(c);
    });
    while (!stack.empty()) {
      const std::size_t c = stack.back();
      stack.pop_back();
      const int x = int(c % std::size_t(w)), y = int(c / std::size_t(w));
      for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy)
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, w - 1); ++xx) {
          const std::size_t e = std::size_t(yy) * std::size_t(w) + std::size_t(xx);
          if (mark[e] != s && measure(e, xx, yy)) stack.push_back(e);
        }
    }
  }
  return true;
}

}  // namespace render::style
