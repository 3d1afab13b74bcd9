#include "render/style/signed_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/large_pages.h"
#include "render/style/gradient_kernels.h"
#include "render/style/kernels.h"
#include "render/style/lanes.h"
#include "render/style/rows.h"
#include "render/style/style_math.h"

namespace render::style {

double distance_to(const segment& s, double px, double py, double& qx, double& qy) {
  const double ax = s.x0, ay = s.y0;
  const double dx = double(s.x1) - ax, dy = double(s.y1) - ay;
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
  qx = ax + t * dx;
  qy = ay + t * dy;
  const double ex = px - qx, ey = py - qy;
  return std::sqrt(ex * ex + ey * ey);
}

// The inward normal of a segment, not normalised; (0, 0) for a point.
static void inward(const segment& g, double& nx, double& ny) {
  const double dx = double(g.x1) - g.x0, dy = double(g.y1) - g.y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  nx = len > 0 ? dy / len : 0.0;
  ny = len > 0 ? -dx / len : 0.0;
}

// The side of segment s that p lies on, +1 inside: by the segment's normal
// where the nearest point is inside it, by the sum of the normals of the
// two segments that meet where it is an end (so that the sign agrees with
// the closed outline everywhere, and delta changes sign only on it).
double signed_distance::side(std::int32_t s, double px, double py, double qx, double qy) const {
  const segment& g = segments_[std::size_t(s)];
  double nx, ny;
  inward(g, nx, ny);
  const bool at_start = qx == double(g.x0) && qy == double(g.y0);
  const bool at_end = qx == double(g.x1) && qy == double(g.y1);
  if (at_start || at_end || (nx == 0 && ny == 0)) {
    const std::int32_t o = at_start ? prev_[std::size_t(s)] : next_[std::size_t(s)];
    if (o >= 0) {
      double ox, oy;
      inward(segments_[std::size_t(o)], ox, oy);
      nx += ox, ny += oy;
    }
  }
  const double d = (px - qx) * nx + (py - qy) * ny;
  if (d == 0) return sign_at(px, py);
  return d > 0 ? 1.0 : -1.0;
}

// Whether p lies inside (as side says) and its distance to segment s: d
// comes in as the search measured it; where the nearest point lies within
// the segment it stays and the side is the cross product's sign, with no
// division or root; at an end both are found again (as distance_to and side
// find them).
bool signed_distance::settled_side(std::int32_t s, double px, double py, double& d) const {
  const segment& g = segments_[std::size_t(s)];
  const double ax = g.x0, ay = g.y0;
  const double dx = double(g.x1) - ax, dy = double(g.y1) - ay;
  const double len2 = dx * dx + dy * dy;
  // Beside the segment, away from its ends: the side by the sign of the
  // cross product, the distance the search found.
  const double along = (px - ax) * dx + (py - ay) * dy;
  if (len2 > 0 && along > 0 && along < len2) {
    const double across = (px - ax) * dy - (py - ay) * dx;
    if (across != 0) return across > 0;
  }
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
  const double qx = ax + t * dx, qy = ay + t * dy;
  const double ex = px - qx, ey = py - qy;
  d = std::sqrt(ex * ex + ey * ey);
  const bool at_start = qx == ax && qy == ay, at_end = qx == double(g.x1) && qy == double(g.y1);
  // The inward normal is (dy, -dx) / length: only its sign is wanted.
  const double across = ex * dy - ey * dx;
  if (len2 > 0 && !at_start && !at_end) {
    if (across == 0) return sign_at(px, py) > 0;
    return across > 0;
  }
  // At a vertex, the side by the sum of the two unit normals there: where
  // p lies on the same side of both segments (off a corner it does), that
  // side, with no root.
  const std::int32_t o = at_start ? prev_[std::size_t(s)] : next_[std::size_t(s)];
  if (len2 > 0 && o >= 0) {
    const segment& h = segments_[std::size_t(o)];
    const double across_o = ex * (double(h.y1) - h.y0) - ey * (double(h.x1) - h.x0);
    if ((across > 0 && across_o >= 0) || (across >= 0 && across_o > 0)) return true;
    if ((across < 0 && across_o <= 0) || (across <= 0 && across_o < 0)) return false;
  }
  return side(s, px, py, qx, qy) > 0;
}

// sign_at at the centre of output pixel (x, y), without the general
// interpolation: there the raster position is whole (odd scale) or half
// way between raster centres (even scale), where the bilinear value is
// exactly one pixel's coverage or the mean of four.
double signed_distance::sign_at_centre(int x, int y) const {
  const int k = coverage_->scale;
  const int i = x * k + (k - 1) / 2, j = y * k + (k - 1) / 2;
  if (k % 2 == 1) return coverage_->at(i, j) > 127.5 ? 1.0 : -1.0;
  const int four = coverage_->at(i, j) + coverage_->at(i + 1, j) + coverage_->at(i, j + 1) + coverage_->at(i + 1, j + 1);
  return four > 510 ? 1.0 : -1.0;
}

double signed_distance::sign_at(double px, double py) const {
  if (!coverage_) return winding_.at(px, py) != 0 ? 1.0 : -1.0;
  // p in raster pixel-centre units, then bilinear between the four centres.
  const double k = coverage_->scale;
  const double fx = px * k - 0.5, fy = py * k - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double ax = fx - x0, ay = fy - y0;
  const int i = int(x0), j = int(y0);
  const double top = coverage_->at(i, j) * (1 - ax) + coverage_->at(i + 1, j) * ax;
  const double bottom = coverage_->at(i, j + 1) * (1 - ax) + coverage_->at(i + 1, j + 1) * ax;
  return top * (1 - ay) + bottom * ay > 127.5 ? 1.0 : -1.0;
}

// From segment s along the outline while that comes nearer: the segments
// are short, and the nearest of a neighbour lies a few segments from one's
// own. The outline's small wiggles make local minima, so each step looks a
// window of segments ahead on both sides.
std::int32_t signed_distance::walk(std::int32_t s, double px, double py, double& d) const {
  d = distance2(segments_[std::size_t(s)], px, py);  // squared while it walks
  for (int round = 0; round < 64; ++round) {
    std::int32_t found = s;
    for (const std::vector<std::int32_t>* way : {&next_, &prev_}) {
      std::int32_t t = s;
      for (int k = 0; k < window_; ++k) {
        t = (*way)[std::size_t(t)];
        if (t < 0 || t == s) break;
        const double dt = distance2(segments_[std::size_t(t)], px, py);
        if (dt < d) d = dt, found = t;
      }
    }
    if (found == s) break;
    s = found;
  }
  d = std::sqrt(d);
  return s;
}

signed_distance::~signed_distance() {
  platform::spare_arrays<std::int32_t>::keep(std::move(nearest_));
  platform::spare_arrays<float>::keep(std::move(delta_));
}

void signed_distance::take_reach(field_reach reach) {
  reach_inside_ = std::max(reach.inside, 1.0), reach_outside_ = std::max(reach.outside, 1.0);
  reach_ = std::max(reach_inside_, reach_outside_);
}

bool signed_distance::build(const coverage_raster& coverage, field_reach reach, progress& p, int threads) {
  coverage_ = &coverage;
  polygon_ = {}, winding_ = {};
  width_ = coverage.output_width();
  height_ = coverage.output_height();
  take_reach(reach);
  window_ = coverage.scale + 2;
  scale_ = coverage.scale;
  too_detailed_ = false;
  platform::spare_arrays<float>::keep(std::move(delta_));
  normals_ = {};
  if (!trace(coverage, p, threads)) {
    segments_ = {}, next_ = {}, prev_ = {};
    return false;
  }
  if (!merge_collinear(p)) return false;
  const std::size_t n = std::size_t(width_) * std::size_t(height_);
  // Both arrays set to "none found" in blocks of rows on the threads,
  // where they are first touched.
  platform::large_vector<float> best2 = platform::spare_arrays<float>::take(n);
  if (nearest_.capacity() < n) nearest_ = platform::spare_arrays<std::int32_t>::take(n);
  platform::reserve_large(nearest_, n);
  platform::reserve_large(best2, n);
  nearest_.resize(n), best2.resize(n);
  constexpr int fill_rows = 64;
  for_each_task((height_ + fill_rows - 1) / fill_rows, threads, [&](int k) {
    const std::size_t from = std::size_t(k) * fill_rows * std::size_t(width_);
    const std::size_t to = std::min(n, from + std::size_t(fill_rows) * std::size_t(width_));
    std::fill(nearest_.begin() + std::ptrdiff_t(from), nearest_.begin() + std::ptrdiff_t(to), -1);
    std::fill(best2.begin() + std::ptrdiff_t(from), best2.begin() + std::ptrdiff_t(to),
              std::numeric_limits<float>::infinity());
  });
  if (!search_segments(p, best2.data(), threads)) return false;
  delta_ = std::move(best2);  // each pixel's delta once settled
  // The normals first (they read the outline alone): a row's pixels are then
  // settled and matched to the mask's coverage while they are at hand.
  smooth_normals();

  // Each pixel keeps its segment and its side: code 2 s + 1 inside, 2 s
  // outside; -2 inside and -1 outside with no segment within its side's
  // reach. Each row reads only its own pixels' codes and writes only them.
  const double reach2 = reach_ * reach_, inside2 = reach_inside_ * reach_inside_,
               outside2 = reach_outside_ * reach_outside_, nearer2 = std::min(inside2, outside2);
  float* const squared = delta_.data();  // squared distances until settled
  const auto settle_row = [&](int y) {
    const std::size_t row = std::size_t(y) * std::size_t(width_);
    for (int x = 0; x < width_; ++x) {
      const std::size_t c = row + std::size_t(x);
      const std::int32_t s = nearest_[c];
      bool in;
      if (s >= 0 && squared[c] <= reach2) {
        double d = std::sqrt(double(squared[c]));
        // Beyond the smaller reach, the segment found may be a far one seen
        // from its other side (the nearest, on the side of the smaller
        // reach, never measured the pixel): the raster decides the side.
        in = squared[c] <= nearer2 ? settled_side(s, x + 0.5, y + 0.5, d) : sign_at_centre(x, y) > 0;
        if (squared[c] <= (in ? inside2 : outside2)) {
          nearest_[c] = 2 * s + (in ? 1 : 0);
          squared[c] = float(in ? d : -d);
          continue;
        }
      } else {
        in = sign_at_centre(x, y) > 0;
      }
      nearest_[c] = in ? -2 : -1;
      squared[c] = float(far_delta(in));
    }
    if (match_coverage_) match_mask_coverage(y);
  };
  return for_each_row(height_, threads, p, settle_row);
}

// Each segment's normal, averaged over the segments within three quarters
// of a pixel of it along the outline (each weighted by its length): the
// traced outline wiggles by a few hundredths of a raster pixel, which would
// turn each segment's own normal by as much. Zero for a point.
void signed_distance::smooth_normals() {
  // Each segment's unnormalised normal and its length once (a few of its
  // neighbours read them).
  const std::size_t n = segments_.size();
  std::vector<double> lengths(n), ox(n), oy(n);
  for (std::size_t i = 0; i < n; ++i) {
    const segment& g = segments_[i];
    ox[i] = double(g.y1) - g.y0, oy[i] = -(double(g.x1) - g.x0);
    lengths[i] = std::sqrt(ox[i] * ox[i] + oy[i] * oy[i]);
  }
  normals_.resize(2 * n);
  const int steps = 4 * scale_;
  for (std::size_t i = 0; i < n; ++i) {
    const auto s = std::int32_t(i);
    double sx = ox[i], sy = oy[i];
    for (const std::int32_t* way : {next_.data(), prev_.data()}) {
      std::int32_t t = s;
      double along = 0;
      for (int k = 0; k < steps; ++k) {
        t = way[std::size_t(t)];
        if (t < 0 || t == s) break;
        along += lengths[std::size_t(t)];
        if (along > 0.75) break;
        sx += ox[std::size_t(t)], sy += oy[std::size_t(t)];
      }
    }
    const double len = std::sqrt(sx * sx + sy * sy);
    if (len > 0) sx /= len, sy /= len;
    normals_[2 * i] = float(sx), normals_[2 * i + 1] = float(sy);
  }
}

// The unit gradient at pixel (x, y), whose code (nearest_) names a segment.
[[gnu::always_inline]] inline void signed_distance::gradient(int x, int y, std::int32_t code, double& nx,
                                                             double& ny) const {
  const std::int32_t s = code >> 1;
  const double sign = (code & 1) ? 1.0 : -1.0;
  const double px = x + 0.5, py = y + 0.5;
  // The nearest point, as distance_to finds it; the distance is the one kept.
  const segment& g = segments_[std::size_t(s)];
  const double ax = g.x0, ay = g.y0, dx = double(g.x1) - ax, dy = double(g.y1) - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  const double qx = ax + t * dx, qy = ay + t * dy;
  // The outline's normal at the nearest point (smooth_normals), or off a
  // corner, where the nearest point is a vertex and the direction fans out
  // round it, the direction from it: from the outline towards p inside,
  // from p towards the outline outside. The distance is the nearest point's
  // own, not the pixel's delta (which match_coverage may move).
  const double sx = normals_[2 * std::size_t(s)], sy = normals_[2 * std::size_t(s) + 1];
  const double ex = sign * (px - qx), ey = sign * (py - qy), d = std::sqrt(ex * ex + ey * ey);
  nx = sx, ny = sy;
  // The direction's cosine with the normal below 0.995, without dividing
  // unless it is.
  if (d > 1e-9 && ex * sx + ey * sy < 0.995 * d) nx = ex / d, ny = ey / d;
}

// match_coverage() on row y: each output pixel's mean over its raster
// pixels (those beyond the raster count as empty), then match_pixel. It
// reads and writes only the row's own pixels.
void signed_distance::match_mask_coverage(int y) {
  const coverage_raster& c = *coverage_;
  const int k = c.scale;
  const double full = 255.0 * k * k;
  for (int x = 0; x < width_; ++x) {
    const std::size_t i = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (nearest_[i] < 0 || std::fabs(delta_[i]) > 1.75) continue;
    long sum = 0;
    for (int j = y * k; j < std::min(y * k + k, c.height); ++j) {
      const std::uint8_t* r = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
      for (int m = x * k; m < std::min(x * k + k, c.width); ++m) sum += r[m];
    }
    match_pixel(x, y, double(sum) / full);
  }
}

void signed_distance::match_glyph_coverage(const glyph_colors& colors) {
  for (int y = std::max(colors.y, 0); y < std::min(colors.y + colors.height, height_); ++y)
    for (int x = std::max(colors.x, 0); x < std::min(colors.x + colors.width, width_); ++x) {
      const std::uint32_t a = colors.at(x, y) >> 24;
      if (a > 0 && a < 255) match_pixel(x, y, a / 255.0);
    }
}

// Pixel (x, y), within a pixel of the outline, takes the delta whose plane
// covers the share a of it, where its gradient stays as it was.
void signed_distance::match_pixel(int x, int y, double a) {
  const std::size_t i = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  const std::int32_t code = nearest_[i];
  const double delta0 = delta_[i];
  if (code < 0 || std::fabs(delta0) > 1.75) return;
  double nx, ny;
  gradient(x, y, code, nx, ny);
  const double half = (std::fabs(nx) + std::fabs(ny)) / 2;
  if (!(half > 0)) return;
  double d = delta0;
  if (a <= 0)
    d = std::min(delta0, -half);
  else if (a >= 1)
    d = std::max(delta0, half);
  else
    d = -edge_offset(nx, ny, a);
  const bool inside = d > 0 || (d == 0 && a >= 0.5);
  const std::int32_t fresh = (code & ~1) | (inside ? 1 : 0);
  double mx, my;
  gradient(x, y, fresh, mx, my);
  if (mx != nx || my != ny) return;
  nearest_[i] = fresh;
  delta_[i] = float(d);
}

bool signed_distance::medial(int x, int y, double nx, double ny, second_face& face) const {
  const std::size_t c = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  const std::int32_t code = nearest_[c];
  if (code < 0) return false;
  double least = 0.94;  // cos 20 degrees
  int qx = -1, qy = -1;
  double gx = 0, gy = 0;
  // The nearest point on the outline from the centre of (px, py), whose
  // code names its segment, as distance_to finds it.
  const auto nearest_point = [this](int px, int py, std::int32_t at, double& ox, double& oy) {
    const segment& g = segments_[std::size_t(at >> 1)];
    const double ax = g.x0, ay = g.y0, dx = double(g.x1) - ax, dy = double(g.y1) - ay;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0) t = std::clamp(((px + 0.5 - ax) * dx + (py + 0.5 - ay) * dy) / len2, 0.0, 1.0);
    ox = ax + t * dx, oy = ay + t * dy;
  };
  double ox, oy;
  nearest_point(x, y, code, ox, oy);
  static constexpr int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& step : steps) {
    const int ax = x + step[0], ay = y + step[1];
    if (ax < 0 || ay < 0 || ax >= width_ || ay >= height_) continue;
    const std::int32_t other = nearest_[std::size_t(ay) * std::size_t(width_) + std::size_t(ax)];
    if (other < 0 || (other & 1) != (code & 1) || other >> 1 == code >> 1) continue;
    // Not a medial axis where the nearest points lie close together: the
    // outline turning at a corner or a staircase's step.
    double px, py;
    nearest_point(ax, ay, other, px, py);
    if ((px - ox) * (px - ox) + (py - oy) * (py - oy) <= 4) continue;
    double mx, my;
    gradient(ax, ay, other, mx, my);
    const double dot = nx * mx + ny * my;
    if (dot < least) least = dot, qx = ax, qy = ay, gx = mx, gy = my;
  }
  if (qx < 0) return false;
  // The neighbour's plane at this pixel's centre; the pixel where it lies
  // below (inside) or above (outside) the pixel's own: k + m.u < 0 or > 0,
  // u from the centre, m = g - n, k the planes' difference at the centre.
  const double d0 = delta_[c];
  const double dq = double(delta_[std::size_t(qy) * std::size_t(width_) + std::size_t(qx)]) + gx * (x - qx) + gy * (y - qy);
  const double mx = gx - nx, my = gy - ny, len = std::sqrt(mx * mx + my * my);
  if (!(len > 0)) return false;
  const double at = -(dq - d0) / len;
  const pixel_spread spread(mx / len, my / len);
  const double big = 1e300;
  face.share = (code & 1) ? spread.share(-big, at) : spread.share(at, big);
  if (!(face.share > 0)) return false;
  face.delta = dq, face.nx = gx, face.ny = gy;
  return true;
}

field_sample signed_distance::at(int x, int y) const {
  const std::size_t c = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  const std::int32_t code = nearest_[c];
  const double delta = delta_[c];
  if (code < 0) return {delta, 0.0, 0.0, false};
  field_sample f{delta, 0.0, 0.0, true};
  gradient(x, y, code, f.nx, f.ny);
  return f;
}

void signed_distance::gradients(int y, const int* xs, int count, double* nx, double* ny) const {
  const std::size_t row = std::size_t(y) * std::size_t(width_);
  // Four at a time (gradient_kernels.h), the rest one by one.
  const int whole =
      row_gradients({segments_.data(), normals_.data(), nearest_.data() + row, y}, xs, count, nx, ny);
  for (int i = whole; i < count; ++i) {
    const std::size_t c = row + std::size_t(xs[i]);
    const std::int32_t code = nearest_[c];
    if (code < 0)
      nx[i] = 0, ny[i] = 0;
    else
      gradient(xs[i], y, code, nx[i], ny[i]);
  }
}

double signed_distance::delta_at(double px, double py) const {
  const int cx = std::clamp(int(std::floor(px)), 0, width_ - 1);
  const int cy = std::clamp(int(std::floor(py)), 0, height_ - 1);
  double d = reach_ + 1.0, bx = 0, by = 0;
  std::int32_t best = -1;
  for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, height_ - 1); ++y)
    for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, width_ - 1); ++x) {
      const std::int32_t code = nearest_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
      if (code < 0) continue;
      const std::int32_t s = code >> 1;
      double qx, qy;
      const double ds = distance_to(segments_[std::size_t(s)], px, py, qx, qy);
      if (ds < d) d = ds, best = s, bx = qx, by = qy;
    }
  if (best >= 0) {
    best = walk(best, px, py, d);
    distance_to(segments_[std::size_t(best)], px, py, bx, by);
  }
  if (best >= 0) return side(best, px, py, bx, by) * d;
  return far_delta(sign_at(px, py) > 0);
}

}  // namespace render::style
