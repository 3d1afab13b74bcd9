#include "render/style/signed_distance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/large_pages.h"
#include "render/style/rows.h"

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

namespace {

// The distance from a pixel's centre to the straight edge that gives it
// coverage a (0..1), with (gx, gy) the edge's normal: Gustavson and Strand's
// exact inversion of the box-filtered half-plane (positive when the centre
// lies outside).
double edge_offset(double gx, double gy, double a) {
  if (gx == 0 || gy == 0) return 0.5 - a;
  const double len = std::sqrt(gx * gx + gy * gy);
  gx = std::fabs(gx / len), gy = std::fabs(gy / len);
  if (gx < gy) std::swap(gx, gy);
  const double a1 = 0.5 * gy / gx;
  if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2 * gx * gy * a);
  if (a < 1 - a1) return (0.5 - a) * gx;
  return -0.5 * (gx + gy) + std::sqrt(2 * gx * gy * (1 - a));
}

// The straight edge a partly covered raster pixel shows: its inward normal,
// from the coverage's gradient (Sobel), and its offset from the pixel's
// centre, from the coverage. usable is false for a full or empty pixel and
// where the gradient vanishes.
struct pixel_edge {
  double nx = 0, ny = 0, offset = 0;
  bool usable = false;
};

pixel_edge edge_of(const coverage_raster& c, int i, int j) {
  pixel_edge g;
  const int v = c.at(i, j);
  if (v == 0 || v == 255) return g;
  const auto at = [&](int di, int dj) { return c.at(i + di, j + dj) / 255.0; };
  constexpr double r2 = 1.41421356237309504880;
  const double gx = (at(1, -1) + r2 * at(1, 0) + at(1, 1)) - (at(-1, -1) + r2 * at(-1, 0) + at(-1, 1));
  const double gy = (at(-1, 1) + r2 * at(0, 1) + at(1, 1)) - (at(-1, -1) + r2 * at(0, -1) + at(1, -1));
  const double len = std::sqrt(gx * gx + gy * gy);
  if (len == 0) return g;
  g.nx = gx / len, g.ny = gy / len;  // towards the inside
  g.offset = edge_offset(gx, gy, v / 255.0);
  g.usable = true;
  return g;
}

// The edges of two raster rows, each pixel's found once: every crossing
// reads the pixels at both its ends, and every pixel lies at the ends of up
// to four crossings, each traced from both of the cells beside it.
class edge_rows {
 public:
  explicit edge_rows(const coverage_raster& c) : c_(c) {
    for (int k = 0; k < 2; ++k) edges_[k].resize(std::size_t(c.width)), found_[k].resize(std::size_t(c.width));
  }
  const pixel_edge& at(int i, int j) {
    static const pixel_edge none;
    if (i < 0 || j < 0 || i >= c_.width || j >= c_.height) return none;
    const int k = j & 1;
    if (row_[k] != j) {
      std::fill(found_[k].begin(), found_[k].end(), std::uint8_t(0));
      row_[k] = j;
    }
    if (!found_[k][std::size_t(i)]) {
      edges_[k][std::size_t(i)] = edge_of(c_, i, j);
      found_[k][std::size_t(i)] = 1;
    }
    return edges_[k][std::size_t(i)];
  }

 private:
  const coverage_raster& c_;
  std::vector<pixel_edge> edges_[2];
  std::vector<std::uint8_t> found_[2];
  int row_[2] = {-2, -2};
};

// Where the edge crosses from the centre of pixel (ia, ja) to that of its
// neighbour (ib, jb), one inside and one outside: 0..1 along the way. Each
// partly covered pixel of the two places the edge by its coverage and the
// coverage's gradient (edge_of); two such estimates are averaged. With none
// (a full pixel beside an empty one) the edge lies halfway.
double crossing(const coverage_raster& c, edge_rows& edges, int ia, int ja, int ib, int jb) {
  const double ux = ib - ia, uy = jb - ja;  // the unit step from a to b
  double sum = 0;
  int n = 0;
  for (int e = 0; e < 2; ++e) {
    const pixel_edge& g = e == 0 ? edges.at(ia, ja) : edges.at(ib, jb);
    if (!g.usable) continue;
    const double along = g.nx * ux + g.ny * uy;
    if (std::fabs(along) < 1e-6) continue;
    // The edge: n.(x - centre) = offset; from a's centre, x = a + f u.
    sum += e == 0 ? g.offset / along : 1 + g.offset / along;
    ++n;
  }
  if (n == 0) {
    const double ca = c.at(ia, ja) / 255.0, cb = c.at(ib, jb) / 255.0;
    return std::clamp(c.at(ia, ja) > 127 ? ca + cb - 0.5 : 1.5 - ca - cb, 0.0, 1.0);
  }
  return std::clamp(sum / n, 0.0, 1.0);
}

// Whether the eight cells from column i on, between two raster rows (null:
// the background beyond the raster), are all background or all inside:
// their nine columns of both rows all 0 or all 255.
bool uniform_run(const std::uint8_t* upper, const std::uint8_t* lower, int i) {
  const auto load = [i](const std::uint8_t* row, std::uint64_t& eight, int& ninth) {
    eight = 0, ninth = 0;
    if (!row) return;
    std::memcpy(&eight, row + i, 8);
    ninth = row[i + 8];
  };
  std::uint64_t a, b;
  int na, nb;
  load(upper, a, na);
  load(lower, b, nb);
  if ((a | b) == 0 && (na | nb) == 0) return true;
  return (a & b) == ~std::uint64_t(0) && (na & nb) == 255;
}

}  // namespace

// Marching squares over the cells between four raster pixel centres, the
// raster padded with background all round. Segments that meet at a cell side
// are linked, so that a search can walk along the outline.
bool signed_distance::trace(const coverage_raster& c, progress& p) {
  segments_.clear();
  next_.clear();
  prev_.clear();
  const double k = c.scale;
  constexpr double level = 127.5;
  // Corners: 0 top-left (i, j), 1 top-right, 2 bottom-right, 3 bottom-left.
  // Side s joins corners s and (s + 1) % 4: 0 top, 1 right, 2 bottom, 3 left.
  static constexpr int corner_dx[4] = {0, 1, 1, 0}, corner_dy[4] = {0, 0, 1, 1};
  // The segment with an end on the bottom side of each cell of the row
  // above, and on the right side of the cell to the left.
  const std::size_t cells = std::size_t(c.width) + 1;
  std::vector<std::int32_t> above(cells, -1), below(cells, -1);
  edge_rows edges(c);
  const auto link = [this](std::int32_t from, std::int32_t to) {
    next_[std::size_t(from)] = to;
    prev_[std::size_t(to)] = from;
  };
  for (int j = -1; j < c.height; ++j) {
    if (!p.serve()) return false;
    if (segments_.size() > max_segments) {
      too_detailed_ = true;
      return false;
    }
    std::int32_t left = -1;
    std::fill(below.begin(), below.end(), -1);
    // The two raster rows the cells lie between, padded with background.
    const std::uint8_t* upper = j >= 0 ? c.pixels.data() + std::size_t(j) * std::size_t(c.width) : nullptr;
    const std::uint8_t* lower = j + 1 < c.height ? c.pixels.data() + std::size_t(j + 1) * std::size_t(c.width) : nullptr;
    const auto value = [&](const std::uint8_t* row, int i) { return row && i >= 0 && i < c.width ? int(row[i]) : 0; };
    for (int i = -1; i < c.width; ++i) {
      while (i >= 0 && i + 8 < c.width && uniform_run(upper, lower, i)) {
        left = -1;
        i += 8;
      }
      const std::size_t col = std::size_t(i + 1);
      const int v[4] = {value(upper, i), value(upper, i + 1), value(lower, i + 1), value(lower, i)};
      // Quick way past the cells all of one kind.
      if ((v[0] | v[1] | v[2] | v[3]) == 0 || (v[0] & v[1] & v[2] & v[3]) == 255) {
        left = -1;
        continue;
      }
      int mask = 0;
      for (int n = 0; n < 4; ++n)
        if (v[n] > level) mask |= 1 << n;
      if (mask == 0 || mask == 15) {
        left = -1;
        continue;
      }
      // Where the level crosses each side, in raster pixel-centre units.
      double ex[4], ey[4];
      for (int s = 0; s < 4; ++s) {
        const int a = s, b = (s + 1) % 4;
        if (((mask >> a) & 1) == ((mask >> b) & 1)) continue;
        const double f = crossing(c, edges, i + corner_dx[a], j + corner_dy[a], i + corner_dx[b], j + corner_dy[b]);
        ex[s] = i + corner_dx[a] + f * (corner_dx[b] - corner_dx[a]);
        ey[s] = j + corner_dy[a] + f * (corner_dy[b] - corner_dy[a]);
      }
      // The pairs of sides joined; a saddle is split the way its centre lies.
      int pairs[2][2];
      int count = 0;
      if (mask == 5 || mask == 10) {
        const bool centre_in = (v[0] + v[1] + v[2] + v[3]) > 4 * level;
        const bool cut_odd = (mask == 5) == centre_in;  // cut off corners 1 and 3
        if (cut_odd) {
          pairs[0][0] = 0, pairs[0][1] = 1, pairs[1][0] = 2, pairs[1][1] = 3;
        } else {
          pairs[0][0] = 3, pairs[0][1] = 0, pairs[1][0] = 1, pairs[1][1] = 2;
        }
        count = 2;
      } else {
        int n = 0;
        for (int s = 0; s < 4; ++s)
          if (((mask >> s) & 1) != ((mask >> ((s + 1) % 4)) & 1)) pairs[0][n++] = s;
        count = 1;
      }
      std::int32_t new_left = -1;
      for (int m = 0; m < count; ++m) {
        int s0 = pairs[m][0], s1 = pairs[m][1];
        // Inside on the left: a segment starts on the side whose inside
        // corner is its second (side s runs from corner s to corner s + 1,
        // clockwise on the screen) and ends on the side whose inside corner
        // is its first.
        if (!((mask >> ((s0 + 1) % 4)) & 1)) std::swap(s0, s1);
        // In a cell of whole pixels only (a sharp mask), a corner is the
        // pixels' own square corner, through the cell's centre, not cut off.
        const bool sharp = (v[0] == 0 || v[0] == 255) && (v[1] == 0 || v[1] == 255) &&
                           (v[2] == 0 || v[2] == 255) && (v[3] == 0 || v[3] == 255);
        const bool corner = (s1 - s0 + 4) % 4 == 1 || (s0 - s1 + 4) % 4 == 1;
        const double mx = i + 0.5, my = j + 0.5;
        const auto add = [&](double x0, double y0, double x1, double y1) {
          segments_.push_back({float((x0 + 0.5) / k), float((y0 + 0.5) / k), float((x1 + 0.5) / k),
                               float((y1 + 0.5) / k)});
          next_.push_back(-1);
          prev_.push_back(-1);
          return std::int32_t(segments_.size() - 1);
        };
        std::int32_t first, last;
        if (sharp && corner) {
          first = add(ex[s0], ey[s0], mx, my);
          last = add(mx, my, ex[s1], ey[s1]);
          link(first, last);
        } else {
          first = last = add(ex[s0], ey[s0], ex[s1], ey[s1]);
        }
        // Its start (side s0) and end (side s1) meet the neighbours' ends.
        for (int e = 0; e < 2; ++e) {
          const int side = e == 0 ? s0 : s1;
          const std::int32_t id = e == 0 ? first : last;
          std::int32_t other = -1;
          if (side == 0) other = above[col];
          if (side == 3) other = left;
          if (other >= 0) e == 0 ? link(other, id) : link(id, other);
          if (side == 1) new_left = id;
          if (side == 2) below[col] = id;
        }
      }
      left = new_left;
    }
    std::swap(above, below);
  }
  return true;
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

// Joins each run of segments that continue one another in exactly the same
// direction (the long straight runs a sharp mask's outline is made of) into
// one, so that the search meets fewer of them; the outline is unchanged.
bool signed_distance::merge_collinear(progress& p) {
  const std::size_t n = segments_.size();
  std::vector<std::int32_t> fresh(n, -1);  // old index -> new index of its run
  std::vector<segment> merged;
  merged.reserve(n);
  const auto same_way = [this](std::int32_t a, std::int32_t b) {
    const segment& p = segments_[std::size_t(a)];
    const segment& q = segments_[std::size_t(b)];
    if (p.x1 != q.x0 || p.y1 != q.y0) return false;
    const double ax = double(p.x1) - p.x0, ay = double(p.y1) - p.y0;
    const double bx = double(q.x1) - q.x0, by = double(q.y1) - q.y0;
    return ax * by - ay * bx == 0 && ax * bx + ay * by > 0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 65536 == 0 && !p.serve()) return false;
    if (fresh[i] >= 0) continue;
    // Back to the start of i's run (a closed run of one direction cannot be).
    auto start = std::int32_t(i);
    for (std::size_t guard = 0; guard < n; ++guard) {
      const std::int32_t p = prev_[std::size_t(start)];
      if (p < 0 || fresh[std::size_t(p)] >= 0 || !same_way(p, start) || p == std::int32_t(i)) break;
      start = p;
    }
    const auto id = std::int32_t(merged.size());
    segment run = segments_[std::size_t(start)];
    fresh[std::size_t(start)] = id;
    std::int32_t end = start;
    for (;;) {
      const std::int32_t q = next_[std::size_t(end)];
      if (q < 0 || fresh[std::size_t(q)] >= 0 || !same_way(end, q)) break;
      end = q;
      fresh[std::size_t(q)] = id;
    }
    run.x1 = segments_[std::size_t(end)].x1;
    run.y1 = segments_[std::size_t(end)].y1;
    merged.push_back(run);
  }
  // The links of the runs: from a run's last segment, and into its first.
  std::vector<std::int32_t> next(merged.size(), -1), prev(merged.size(), -1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t q = next_[i];
    if (q >= 0 && fresh[std::size_t(q)] != fresh[i]) {
      next[std::size_t(fresh[i])] = fresh[std::size_t(q)];
      prev[std::size_t(fresh[std::size_t(q)])] = fresh[i];
    }
  }
  segments_ = std::move(merged);
  next_ = std::move(next);
  prev_ = std::move(prev);
  return true;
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
  delta_ = {}, normals_ = {};
  if (!trace(coverage, p)) {
    segments_ = {}, next_ = {}, prev_ = {};
    return false;
  }
  if (!merge_collinear(p)) return false;
  const std::size_t n = std::size_t(width_) * std::size_t(height_);
  std::vector<float> best2;
  platform::reserve_large(nearest_, n);
  platform::reserve_large(best2, n);
  nearest_.assign(n, -1);
  best2.assign(n, std::numeric_limits<float>::infinity());
  if (!search_segments(p, best2.data(), threads)) return false;

  // Each pixel keeps its segment and its side: code 2 s + 1 inside, 2 s
  // outside; -2 inside and -1 outside with no segment within its side's
  // reach. Each row reads only its own pixels' codes and writes only them.
  const double reach2 = reach_ * reach_, inside2 = reach_inside_ * reach_inside_,
               outside2 = reach_outside_ * reach_outside_, nearer2 = std::min(inside2, outside2);
  const auto settle_row = [&](int y) {
    const std::size_t row = std::size_t(y) * std::size_t(width_);
    for (int x = 0; x < width_; ++x) {
      const std::size_t c = row + std::size_t(x);
      const std::int32_t s = nearest_[c];
      bool in;
      if (s >= 0 && best2[c] <= reach2) {
        double d = std::sqrt(double(best2[c]));
        // Beyond the smaller reach, the segment found may be a far one seen
        // from its other side (the nearest, on the side of the smaller
        // reach, never measured the pixel): the raster decides the side.
        in = best2[c] <= nearer2 ? settled_side(s, x + 0.5, y + 0.5, d) : sign_at_centre(x, y) > 0;
        if (best2[c] <= (in ? inside2 : outside2)) {
          nearest_[c] = 2 * s + (in ? 1 : 0);
          best2[c] = float(in ? d : -d);
          continue;
        }
      } else {
        in = sign_at_centre(x, y) > 0;
      }
      nearest_[c] = in ? -2 : -1;
      best2[c] = float(in ? reach_inside_ + 1 : -(reach_outside_ + 1));
    }
  };
  if (!for_each_row(height_, threads, p, settle_row)) return false;
  delta_ = std::move(best2);  // now each pixel's delta
  smooth_normals();
  return true;
}

// Each segment's normal, averaged over the segments within three quarters
// of a pixel of it along the outline (each weighted by its length): the
// traced outline wiggles by a few hundredths of a raster pixel, which would
// turn each segment's own normal by as much. Zero for a point.
void signed_distance::smooth_normals() {
  // Each segment's length once (a few of its neighbours read it).
  std::vector<double> lengths(segments_.size());
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const segment& g = segments_[i];
    const double ox = double(g.y1) - g.y0, oy = -(double(g.x1) - g.x0);
    lengths[i] = std::sqrt(ox * ox + oy * oy);
  }
  normals_.resize(2 * segments_.size());
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const auto s = std::int32_t(i);
    const segment& g = segments_[i];
    double sx = double(g.y1) - g.y0, sy = -(double(g.x1) - g.x0);
    for (const std::vector<std::int32_t>* way : {&next_, &prev_}) {
      std::int32_t t = s;
      double along = 0;
      for (int k = 0; k < 4 * scale_; ++k) {
        t = (*way)[std::size_t(t)];
        if (t < 0 || t == s) break;
        along += lengths[std::size_t(t)];
        if (along > 0.75) break;
        const segment& o = segments_[std::size_t(t)];
        sx += double(o.y1) - o.y0, sy += -(double(o.x1) - o.x0);
      }
    }
    const double len = std::sqrt(sx * sx + sy * sy);
    if (len > 0) sx /= len, sy /= len;
    normals_[2 * i] = float(sx), normals_[2 * i + 1] = float(sy);
  }
}

field_sample signed_distance::at(int x, int y) const {
  const std::size_t c = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  const std::int32_t code = nearest_[c];
  const double delta = delta_[c];
  if (code < 0) return {delta, 0.0, 0.0, false};
  const std::int32_t s = code >> 1;
  const double sign = (code & 1) ? 1.0 : -1.0;
  const double px = x + 0.5, py = y + 0.5;
  // The nearest point, as distance_to finds it; the distance is the one kept.
  const segment& g = segments_[std::size_t(s)];
  const double ax = g.x0, ay = g.y0, dx = double(g.x1) - ax, dy = double(g.y1) - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  const double qx = ax + t * dx, qy = ay + t * dy, d = std::fabs(delta);
  // The outline's normal at the nearest point (smooth_normals), or off a
  // corner, where the nearest point is a vertex and the direction fans out
  // round it, the direction from it: from the outline towards p inside,
  // from p towards the outline outside.
  const double sx = normals_[2 * std::size_t(s)], sy = normals_[2 * std::size_t(s) + 1];
  double nx = sx, ny = sy;
  if (d > 1e-9) {
    // The direction's cosine with the normal below 0.995, without dividing
    // unless it is.
    const double ex = sign * (px - qx), ey = sign * (py - qy);
    if (ex * sx + ey * sy < 0.995 * d) nx = ex / d, ny = ey / d;
  }
  return {delta, nx, ny, true};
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
  return sign_at(px, py) > 0 ? reach_inside_ + 1 : -(reach_outside_ + 1);
}

}  // namespace render::style
