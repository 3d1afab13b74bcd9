// The outline of a coverage raster: its level 127.5 traced by marching
// squares with sub-pixel edges, and the straight runs of the trace merged
// (signed_distance.h).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/style/rows.h"
#include "render/style/signed_distance.h"

namespace render::style {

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

namespace {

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

// One band of cell rows traced alone: its segments, numbered from 0, and
// their links within it; the links across its first row's top sides,
// which the band above makes, left pending; and its last row's segments
// with an end on each cell's bottom side, for the band below.
struct traced_band {
  std::vector<segment> segments;
  std::vector<std::int32_t> next, prev;
  struct pending {
    std::size_t col;
    std::int32_t id;
    bool into;  // the segment above runs into this one (else this one into it)
  };
  std::vector<pending> top;
  std::vector<std::int32_t> bottom;
  std::size_t before_last = 0;  // its segments before its last row
};

// Marching squares over the cells of rows [j0, j1) (the cells between
// raster rows j and j + 1), the raster padded with background all round.
// Segments that meet at a cell side are linked, so that a search can walk
// along the outline. counted: the segments of every band's finished rows
// but the picture's last, added to at each row's start; false (the
// outline too detailed) once it exceeds the most the field takes.
bool trace_band(const coverage_raster& c, int j0, int j1, traced_band& out, std::atomic<std::size_t>& counted) {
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
  std::vector<segment>& segments = out.segments;
  const auto link = [&out](std::int32_t from, std::int32_t to) {
    out.next[std::size_t(from)] = to;
    out.prev[std::size_t(to)] = from;
  };
  std::size_t told = 0;  // of this band's segments, those added to counted
  for (int j = j0; j < j1; ++j) {
    if (j > j0) {
      counted.fetch_add(segments.size() - told, std::memory_order_relaxed);
      told = segments.size();
    }
    if (counted.load(std::memory_order_relaxed) > signed_distance::max_segments) return false;
    if (j == j1 - 1) out.before_last = segments.size();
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
          segments.push_back({float((x0 + 0.5) / k), float((y0 + 0.5) / k), float((x1 + 0.5) / k),
                              float((y1 + 0.5) / k)});
          out.next.push_back(-1);
          out.prev.push_back(-1);
          return std::int32_t(segments.size() - 1);
        };
        std::int32_t first, last;
        if (sharp && corner) {
          first = add(ex[s0], ey[s0], mx, my);
          last = add(mx, my, ex[s1], ey[s1]);
          link(first, last);
        } else {
          first = last = add(ex[s0], ey[s0], ex[s1], ey[s1]);
        }
        // Its start (side s0) and end (side s1) meet the neighbours' ends;
        // on the band's first row, those above are the band above's.
        for (int e = 0; e < 2; ++e) {
          const int side = e == 0 ? s0 : s1;
          const std::int32_t id = e == 0 ? first : last;
          std::int32_t other = -1;
          if (side == 0 && j == j0 && j0 > -1) out.top.push_back({col, id, e == 0});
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
  out.bottom = std::move(above);
  return true;
}

}  // namespace

// The cell rows (j = -1 .. height - 1) in bands of 64, traced on the
// threads, then joined in order: the same segments, in the same order, as
// one pass down the rows, for any number of threads.
bool signed_distance::trace(const coverage_raster& c, progress& p, int threads) {
  segments_.clear();
  next_.clear();
  prev_.clear();
  constexpr int band_rows = 64;
  const int rows = c.height + 1;
  const int band_count = (rows + band_rows - 1) / band_rows;
  std::vector<traced_band> bands(static_cast<std::size_t>(band_count));
  std::atomic<std::size_t> counted{0};
  std::atomic<bool> too_many{false};
  // Progress for each row of a few bands a thread, then those bands.
  const int block = 2 * std::max(threads, 1);
  for (int b0 = 0; b0 < band_count; b0 += block) {
    const int b1 = std::min(band_count, b0 + block);
    for (int r = b0 * band_rows; r < std::min(rows, b1 * band_rows); ++r)
      if (!p.serve()) return false;
    for_each_task(b1 - b0, threads, [&](int k) {
      const int b = b0 + k, j0 = b * band_rows - 1, j1 = std::min(rows, (b + 1) * band_rows) - 1;
      if (!trace_band(c, j0, j1, bands[std::size_t(b)], counted)) too_many = true;
    });
    if (too_many) {
      too_detailed_ = true;
      return false;
    }
  }
  // The segments before the picture's last row, as one pass would have
  // counted them at its start.
  std::size_t total = 0;
  for (const traced_band& b : bands) total += b.segments.size();
  if (!bands.empty() && total - bands.back().segments.size() + bands.back().before_last > max_segments) {
    too_detailed_ = true;
    return false;
  }
  segments_.reserve(total), next_.reserve(total), prev_.reserve(total);
  std::size_t offset = 0, offset_above = 0;
  for (std::size_t b = 0; b < bands.size(); ++b) {
    traced_band& t = bands[b];
    const auto shifted = [offset](std::int32_t id) { return id < 0 ? id : std::int32_t(id + std::int64_t(offset)); };
    segments_.insert(segments_.end(), t.segments.begin(), t.segments.end());
    for (std::size_t i = 0; i < t.segments.size(); ++i)
      next_.push_back(shifted(t.next[i])), prev_.push_back(shifted(t.prev[i]));
    if (b > 0) {
      const std::vector<std::int32_t>& from_above = bands[b - 1].bottom;
      for (const traced_band::pending& q : t.top) {
        const std::int32_t other = from_above[q.col];
        if (other < 0) continue;
        const auto up = std::int32_t(other + std::int64_t(offset_above)), id = shifted(q.id);
        if (q.into)
          next_[std::size_t(up)] = id, prev_[std::size_t(id)] = up;
        else
          next_[std::size_t(id)] = up, prev_[std::size_t(up)] = id;
      }
    }
    offset_above = offset;
    offset += t.segments.size();
    // Its own lists are copied; the band below still reads its bottom.
    t.segments = {}, t.next = {}, t.prev = {}, t.top = {};
    if (b > 0) bands[b - 1] = traced_band{};
  }
  return true;
}

std::vector<std::vector<outline_point>> signed_distance::traced_contours(const coverage_raster& c) {
  std::vector<std::vector<outline_point>> contours;
  signed_distance d;
  no_progress go_on;
  if (!d.trace(c, go_on, 1) || !d.merge_collinear(go_on)) return contours;
  // The trace keeps the inside on its left going down the screen's y; a
  // glyph's outer contour keeps it on its right.
  std::vector<std::uint8_t> taken(d.segments_.size(), 0);
  for (std::size_t first = 0; first < d.segments_.size(); ++first) {
    if (taken[first]) continue;
    std::vector<outline_point> contour;
    for (auto s = std::int32_t(first); s >= 0 && !taken[std::size_t(s)]; s = d.next_[std::size_t(s)]) {
      taken[std::size_t(s)] = 1;
      contour.push_back({d.segments_[std::size_t(s)].x0, d.segments_[std::size_t(s)].y0});
    }
    std::reverse(contour.begin(), contour.end());
    contours.push_back(std::move(contour));
  }
  return contours;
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

}  // namespace render::style
