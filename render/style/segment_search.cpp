// The field's search: each segment of the outline (a raster's traced one or
// the text's polygons) measures the pixels it may be nearest to
// (signed_distance.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/bands.h"
#include "render/style/rows.h"
#include "render/style/segment_areas.h"
#include "render/style/segment_span_kernels.h"
#include "render/style/signed_distance.h"

namespace render::style {

namespace {

using namespace search;

// The search's scratch for one chunk of segments (search_segments).
struct search_scratch {
  std::vector<segment_frame> frames;
  std::vector<double> end_turns, start_turns;
  void fit(std::size_t n) {
    if (frames.size() < n) frames.resize(n), end_turns.resize(n), start_turns.resize(n);
  }
};

}  // namespace

// The tie rule at a vertex where two segments of the outline meet: the one
// numbered lower measures the points whose nearest is that vertex (the
// whole corner's wedge), the other leaves them (their nearest point on it
// would be its end there). lo < t < hi along the segment (0 at its start,
// 1 at its end, 0 for a point) where it takes pixels.
void signed_distance::measured_ends(std::int32_t s, double& lo, double& hi) const {
  const std::int32_t before = prev_[std::size_t(s)], after = next_[std::size_t(s)];
  const segment& g = segments_[std::size_t(s)];
  const bool point = g.x0 == g.x1 && g.y0 == g.y1;
  lo = before >= 0 && before < s ? 0.0 : -std::numeric_limits<double>::infinity();
  hi = after >= 0 && after < s ? (point ? 0.0 : 1.0) : std::numeric_limits<double>::infinity();
}

// Every segment measures the pixels it may be nearest to, within reach:
// those beside it (the rectangle along it, reach to each side), and at each
// end, on the outer side of the turn the outline makes there, the corner's
// wedge (the points nearest to that vertex, which both segments that meet
// there measure, so that a pixel meets every segment at its least
// distance): for a turn by theta, the part of the band beyond the end
// within reach * sin(theta) of it (reach beyond a right angle, and the
// wedge's part across the segment's line), nearer to the vertex than to
// the two vertices back from it (on this side): a point whose nearest is
// the vertex is nearer to it than to any other point of the outline. A
// pixel within reach of the outline therefore meets every segment nearest
// to it.
// An end whose neighbour has no direction (a point), or where the outline
// turns back, is given a whole reach, on both sides.
// The rows of a band of the areas' search on more than one thread.
constexpr int band_rows = 32;

bool signed_distance::search_segments(progress& p, float* best2, int threads) {
  if (search_way_ == search_way::flood || (search_way_ == search_way::automatic && flood_pays()))
    return flood_segments(p, best2);
  const double pad = 1.0 / 1024;  // rounding's margin
  const double r = reach_ + pad;
  // Across a segment, the inside lies towards -n, n = (-uy, ux) (the filled
  // region on the outline's left, y down), the outside towards +n: each
  // side's area reaches that side's reach.
  const double r_in = reach_inside_ + pad, r_out = reach_outside_ + pad;
  // The half wedge at one end of f (at_end: its end, else its start) by the
  // turn from the segment before the corner to the one after it.
  // Only p nearer to the vertex (vx, vy) than to the outline's point w can
  // have the vertex for its nearest point: the half-plane on the vertex's
  // side of the two's bisector.
  const auto nearer_than = [&](convex_area& area, const segment_frame& f, double vx, double vy, double wx, double wy) {
    const double gx = wx - vx, gy = wy - vy, g2 = gx * gx + gy * gy;
    if (!(g2 > 0)) return;
    const double cu = gx * f.ux + gy * f.uy, cn = -gx * f.uy + gy * f.ux;
    add_side(area, f, cu, cn, (vx - f.ax) * gx + (vy - f.ay) * gy + g2 / 2 + pad * std::sqrt(g2));
  };
  // The frames of a chunk of the segments, and the turns at each one's
  // ends, computed once for all the bands (a chunk's at most, some 1.6 MB
  // however long the outline), kept for the thread's next search: a small
  // title's search takes a tenth of a millisecond, and freeing these at
  // the heap's top each time had the allocator hand the pages back and
  // fault them in again on the next render. Each set before it is read.
  constexpr std::size_t chunk = 16384;
  thread_local search_scratch scratch;
  scratch.fit(std::min(chunk, segments_.size()));
  segment_frame* const frames = scratch.frames.data();
  double* const end_turns = scratch.end_turns.data();
  double* const start_turns = scratch.start_turns.data();
  std::size_t c0 = 0, c1 = 0;  // the chunk
  const auto frame_at = [&](std::int32_t j) {
    return std::size_t(j) >= c0 && std::size_t(j) < c1 ? frames[std::size_t(j) - c0]
                                                       : frame_of(segments_[std::size_t(j)]);
  };
  const auto corner = [&](const segment_frame& f, std::int32_t s, bool at_end, convex_area& area) {
    const std::int32_t other = at_end ? next_[std::size_t(s)] : prev_[std::size_t(s)];
    if (other >= 0 && other < s) return false;  // the vertex is the other's to measure (measured_ends)
    const double way = at_end ? 1 : -1;  // along u beyond the end
    const double base = at_end ? f.len : 0;
    double e = reach_, out = 0;  // out: the outer side, -1 or +1 along n; 0 both
    double across = 0;           // how far the wedge reaches across to the inner side
    if (other >= 0 && f.inv_len2 > 0) {
      const segment_frame o = frame_at(other);
      if (o.inv_len2 > 0) {
        const double ax = at_end ? f.ux : o.ux, ay = at_end ? f.uy : o.uy;
        const double bx = at_end ? o.ux : f.ux, by = at_end ? o.uy : f.uy;
        const double turn = ax * by - ay * bx;  // towards +n when positive
        if (turn != 0) out = turn > 0 ? -1 : 1;
        const double side_reach = out > 0 ? reach_outside_ : out < 0 ? reach_inside_ : reach_;
        // The wedge spans the turn theta from the normal: beyond the end
        // by reach sin(theta) up to a right angle, by reach beyond it, and
        // then back across the segment's line by -reach cos(theta).
        const double sine = half_turn_sine(ax, ay, bx, by), cosine = 1 - 2 * sine * sine;
        e = cosine >= 0 ? side_reach * (2 * sine * std::sqrt(1 - sine * sine)) : side_reach;
        if (out != 0 && cosine < 0) across = side_reach * -cosine;
      }
    }
    if (e <= 0) return false;
    const double alo = out > 0 ? -pad - across : -r_in, ahi = out < 0 ? pad + across : r_out;
    if (way > 0)
      rectangle(area, f, base - pad, base + e + pad, alo, ahi);
    else
      rectangle(area, f, base - e - pad, base + pad, alo, ahi);
    // The vertices one and two segments back from the corner (away from
    // it along the outline, on this side): a staircase's next step cuts the
    // wedge down to the part its own corner is nearest to.
    const segment& g = segments_[std::size_t(s)];
    const double vx = at_end ? g.x1 : g.x0, vy = at_end ? g.y1 : g.y0;
    const std::vector<std::int32_t>& back = at_end ? prev_ : next_;
    std::int32_t t = s;
    for (int k = 0; k < 2; ++k) {
      t = back[std::size_t(t)];
      if (t < 0 || t == s) break;
      const segment& h = segments_[std::size_t(t)];
      nearer_than(area, f, vx, vy, at_end ? h.x0 : h.x1, at_end ? h.y0 : h.y1);
    }
    return true;
  };
  // The rows of the areas' corners that hold pixel centres.
  const auto rows_of = [&](const convex_area* areas, int count, int& first, int& last) {
    double ylo = areas[0].ylo, yhi = areas[0].yhi;
    for (int k = 1; k < count; ++k) ylo = std::min(ylo, areas[k].ylo), yhi = std::max(yhi, areas[k].yhi);
    rows_within(ylo, yhi, height_, first, last);
  };
  // A segment's areas over the rows [first_row, end_row): on each row the
  // span from the first to the last pixel of its areas (a pixel measured
  // too many changes nothing, and one span costs less).
  const auto measure_areas = [&](const segment_frame& f, std::int32_t s, const convex_area* areas, int count,
                                 int first_row, int end_row) {
    int first = 0, last = -1;
    rows_of(areas, count, first, last);
    // Each area only on its own rows and one beyond: a row a pixel beyond
    // an area's corners misses it by far more than rounding (its sides
    // there lie a pixel or more apart along the row).
    int from[3], to[3];
    for (int k = 0; k < count; ++k) {
      rows_within(areas[k].ylo, areas[k].yhi, height_, from[k], to[k]);
      from[k] -= 1, to[k] += 1;
    }
    double t_lo, t_hi;
    measured_ends(s, t_lo, t_hi);
    const span_measure measure(f, s, width_, t_lo, t_hi);
    // A block of rows' spans, then their pixels.
    constexpr int block = 32;
    int x0s[block], x1s[block];
    const int last_row = std::min(last, end_row - 1);
    for (int yb = std::max(first, first_row); yb <= last_row; yb += block) {
      const int rows = std::min(block, last_row - yb + 1);
      for (int j = 0; j < rows; ++j) {
        const int y = yb + j;
        const double ey0 = y + 0.5 - f.ay;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int k = 0; k < count; ++k) {
          double xl = -std::numeric_limits<double>::infinity(), xh = -xl;
          if (y >= from[k] && y <= to[k] && area_on_row(areas[k], ey0, xl, xh))
            lo = std::min(lo, xl), hi = std::max(hi, xh);
        }
        x0s[j] = 1, x1s[j] = 0;  // none
        span_of(lo, hi, width_, x0s[j], x1s[j]);
      }
      for (int j = 0; j < rows; ++j) {
        if (x0s[j] > x1s[j]) continue;
        const int y = yb + j;
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        measure(x0s[j], x1s[j], y + 0.5 - f.ay, best2 + row, nearest_.data() + row);
      }
    }
  };
  // A segment whose only area is its rectangle lo <= (p - a).u <= hi, within
  // reach across, and neither of whose pairs of sides runs along the rows
  // (most of the text's): each row's span from the two slabs, as
  // area_on_row and span_of find it, two rows at a time; then their pixels,
  // most rows holding one or two (none on many: the rectangle of a segment
  // that runs along the rows is short along them).
  const auto measure_rectangle = [&](const segment_frame& f, std::int32_t s, double lo, double hi, int first_row,
                                     int end_row) {
    double ylo = 0, yhi = 0;
    y_range(f, lo, hi, -r_in, r_out, ylo, yhi);
    int first = 0, last = -1;
    rows_within(ylo, yhi, height_, first, last);
    first = std::max(first, first_row), last = std::min(last, end_row - 1);
    const slab across = across_u(f, lo, hi), along = along_u(f, -r_in, r_out);
    double t_lo, t_hi;
    measured_ends(s, t_lo, t_hi);
    const span_measure measure(f, s, width_, t_lo, t_hi);
    rectangle_rows(f, measure, across, along, first, last, width_, best2, nearest_.data());
  };
  // Bands of rows, each measured by every segment that reaches it, in the
  // segments' order: each pixel meets the same segments in the same order
  // for any number of threads. With more than one thread, bands of 32 rows,
  // each thread taking the next band not yet taken (the letters lie
  // unevenly down the picture), each band with the list of the chunk's
  // segments that reach it. A segment's areas lie within reach * sqrt(2) of
  // its ends (a corner's rectangle).
  const std::vector<platform::band> bands =
      platform::bands_of(height_, threads > 1 ? (height_ + band_rows - 1) / band_rows : 1);
  const double beyond = 1.5 * r + 1;
  const auto reaches = [&](const segment& g, const platform::band& b) {
    return !(std::max(g.y0, g.y1) + beyond < b.first_row || std::min(g.y0, g.y1) - beyond > b.end_row);
  };
  std::vector<std::vector<std::int32_t>> band_segments(bands.size() > 1 ? bands.size() : 0);
  for (c0 = 0; c0 < segments_.size(); c0 += chunk) {
    if (!p.serve()) return false;
    c1 = std::min(segments_.size(), c0 + chunk);
    // The chunk's frames and turns, before the bands start (on this
    // thread: starting more costs about what the work does), the turn into
    // a segment of another chunk from its own frame.
    {
      const std::size_t from = c0, to = c1;
      frames_of(segments_.data() + from, to - from, frames + (from - c0));
      const auto mine = [&](std::int32_t j) { return std::size_t(j) >= from && std::size_t(j) < to; };  // in the chunk
      const auto turn_at_end = [&](std::size_t i) {
        const std::int32_t j = next_[i];
        return j < 0 ? -1.0
                     : mild_turn(frames[i - c0],
                                 mine(j) ? frames[std::size_t(j) - c0] : frame_of(segments_[std::size_t(j)]), reach_);
      };
      end_turns_of(frames, next_.data(), from, to, reach_, end_turns, turn_at_end);
      // The turn at each one's start: the one before's at its end.
      for (std::size_t i = from; i < to; ++i) {
        const std::int32_t j = prev_[i];
        start_turns[i - c0] =
            j < 0 ? -1.0
            : mine(j) && next_[std::size_t(j)] == std::int32_t(i)
                ? end_turns[std::size_t(j) - c0]
                : mild_turn(mine(j) ? frames[std::size_t(j) - c0] : frame_of(segments_[std::size_t(j)]), frames[i - c0],
                            reach_);
      }
    }
    // Each band's segments of the chunk, in order.
    if (!band_segments.empty()) {
      for (auto& list : band_segments) list.clear();
      const double rows_per_band = double(height_) / double(bands.size());
      for (std::size_t i = c0; i < c1; ++i) {
        const segment& g = segments_[i];
        const double lo = std::min(g.y0, g.y1) - beyond, hi = std::max(g.y0, g.y1) + beyond;
        const auto first = std::size_t(std::clamp(std::floor(lo / rows_per_band) - 1, 0.0, double(bands.size() - 1)));
        const auto last = std::size_t(std::clamp(std::floor(hi / rows_per_band) + 1, 0.0, double(bands.size() - 1)));
        for (std::size_t k = first; k <= last; ++k)
          if (reaches(g, bands[k])) band_segments[k].push_back(std::int32_t(i));
      }
    }
    for_each_task(int(bands.size()), threads, [&](int band_index) {
      const platform::band& b = bands[std::size_t(band_index)];
      const std::vector<std::int32_t>* list = band_segments.empty() ? nullptr : &band_segments[std::size_t(band_index)];
      const std::size_t count_here = list ? list->size() : c1 - c0;
      convex_area areas[3];
      for (std::size_t n = 0; n < count_here; ++n) {
        const std::size_t i = list ? std::size_t((*list)[n]) : c0 + n;
        if (!reaches(segments_[i], b)) continue;
        const std::int32_t s = std::int32_t(i);
        const segment_frame& f = frames[i - c0];
        // A mild turn's wedge lies beyond the end by at most twice
        // mild_turn's (reach sin(theta) <= 2 reach sin(theta / 2), two
        // pixels), and within reach across: the rectangle itself, made that
        // much longer, holds it (at an end whose vertex the other segment
        // measures, measured_ends, it needs nothing). The flattened curves
        // of text turn a little at every vertex.
        const double e0 = start_turns[i - c0], e1 = end_turns[i - c0];
        const std::int32_t before = prev_[i], after = next_[i];
        const double grow0 = before >= 0 && before < s ? 0.0 : 2 * std::max(e0, 0.0);
        const double grow1 = after >= 0 && after < s ? 0.0 : 2 * std::max(e1, 0.0);
        const double lo = -pad - grow0, hi = f.len + pad + grow1;
        if (e0 >= 0 && e1 >= 0 && f.inv_ux != 0 && f.inv_uy != 0) {
          measure_rectangle(f, s, lo, hi, b.first_row, b.end_row);
          continue;
        }
        int count = 0;
        if (f.inv_len2 > 0)
          rectangle(areas[count++], f, lo, hi, -r_in, r_out);
        else
          rectangle(areas[count++], f, -r, r, -r, r);  // a point
        if (e0 < 0) count += corner(f, s, false, areas[count]) ? 1 : 0;
        if (e1 < 0) count += corner(f, s, true, areas[count]) ? 1 : 0;
        measure_areas(f, s, areas, count, b.first_row, b.end_row);
      }
    });
  }
  return true;
}

}  // namespace render::style
