// The signed distance field of polygons: the text's outlines, flattened.
//
// The polygons are filled by the winding rule, as Qt fills text, and may
// overlap (glyphs whose contours overlap, underline and strike-out across
// the letters): their outline is the parts of their sides that bound the
// filled region. Its segments are searched as a traced raster's are
// (segment_search.cpp), and each pixel's sign is the winding rule's at its
// centre.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "render/style/field_kernels.h"

#include "render/style/rows.h"
#include "render/style/signed_distance.h"

namespace render::style {

namespace {

// The contours kept so far, filed by a hash of their points, to find one
// that a new contour repeats point for point (the same sides in the same
// order): a glyph drawn many times over at one place, as stacked marks are.
// A repeat is kept once, counted as many times in the winding: its sides
// lie on its first's, which bound the filled region wherever the repeat's
// would, and the crossings of each repeat with every other, in number the
// square of the repeats, are not looked for.
class contour_repeats {
 public:
  // The kept contour that c (the last in sides) repeats, or -1, when c is
  // then filed as the kept contour number k.
  std::ptrdiff_t find_or_file(const std::vector<segment>& sides, const std::vector<contour_span>& kept,
                              const contour_span& c, std::size_t k) {
    std::uint64_t h = 1469598103934665603ull ^ (c.end - c.first);
    for (std::size_t s = c.first; s < c.end; ++s)
      h = ((h ^ bits(sides[s].x0)) * 1099511628211ull ^ bits(sides[s].y0)) * 1099511628211ull;
    std::vector<std::size_t>& same = seen_[h];
    for (const std::size_t o : same) {
      const contour_span& q = kept[o];
      if (q.end - q.first != c.end - c.first) continue;
      bool all = true;
      for (std::size_t i = 0; all && i < c.end - c.first; ++i)
        all = sides[q.first + i].x0 == sides[c.first + i].x0 && sides[q.first + i].y0 == sides[c.first + i].y0;
      if (all) return std::ptrdiff_t(o);
    }
    same.push_back(k);
    return -1;
  }

 private:
  static std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> seen_;  // the kept ones
};

}  // namespace

// The polygons' sides (consecutive equal points are one), then the parts of
// them that bound the filled region.
bool signed_distance::take_contours(const letter_outline& outline, progress& p) {
  std::vector<contour_span> spans;
  std::vector<std::int32_t> counts;  // per span, how many times it was given
  contour_repeats repeats;
  std::size_t points = 0, total = 0;
  for (const std::vector<outline_point>& contour : outline.contours) total += contour.size();
  polygon_.clear();
  polygon_.reserve(std::min(total, max_segments));
  std::vector<float> xs, ys;  // one contour's points, kept for the next
  for (std::size_t c = 0; c < outline.contours.size(); ++c) {
    const std::vector<outline_point>& contour = outline.contours[c];
    xs.clear(), ys.clear();
    xs.reserve(contour.size()), ys.reserve(contour.size());
    for (const outline_point& q : contour) {
      if (++points % 65536 == 0 && !p.serve()) return false;
      const float x = float(q.x), y = float(q.y);
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (!xs.empty() && xs.back() == x && ys.back() == y) continue;
      xs.push_back(x), ys.push_back(y);
    }
    while (xs.size() > 1 && xs.back() == xs.front() && ys.back() == ys.front()) xs.pop_back(), ys.pop_back();
    const std::size_t m = xs.size();
    if (m < 3) continue;  // encloses nothing
    if (polygon_.size() + m > max_segments) {
      too_detailed_ = true;
      return false;
    }
    const contour_span span{polygon_.size(), polygon_.size() + m};
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t j = (i + 1) % m;
      polygon_.push_back({xs[i], ys[i], xs[j], ys[j]});
    }
    const std::ptrdiff_t first = repeats.find_or_file(polygon_, spans, span, spans.size());
    if (first >= 0) {
      polygon_.resize(span.first);
      counts[std::size_t(first)] += outline.count(c);
      continue;
    }
    spans.push_back(span);
    counts.push_back(outline.count(c));
  }
  std::vector<std::int32_t> weights;
  if (std::any_of(counts.begin(), counts.end(), [](std::int32_t k) { return k > 1; })) {
    weights.resize(polygon_.size());
    for (std::size_t c = 0; c < spans.size(); ++c)
      std::fill(weights.begin() + std::ptrdiff_t(spans[c].first), weights.begin() + std::ptrdiff_t(spans[c].end),
                counts[c]);
  }
  if (!winding_.build(polygon_, width_, height_, p, std::move(weights))) return false;
  return keep_boundary(spans, p);
}

namespace {

// Where two sides meet, ta and tb along each (0..1): false when they do
// not, or are parallel.
bool cross_point(const segment& a, const segment& b, double& ta, double& tb) {
  const double rx = double(a.x1) - a.x0, ry = double(a.y1) - a.y0;
  const double sx = double(b.x1) - b.x0, sy = double(b.y1) - b.y0;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  const double qx = double(b.x0) - a.x0, qy = double(b.y0) - a.y0;
  ta = (qx * sy - qy * sx) / den, tb = (qx * ry - qy * rx) / den;
  return ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1;
}

struct box {
  double x0, y0, x1, y1;
};

// Where the sides of different contours meet: each place one crosses
// another or ends on it, as (side, position along it, 0..1), sorted. Only
// contours whose boxes overlap are compared, and of each such pair only the
// sides that reach the overlap: each against each where they are few (a
// letter and its hole: the hole's sides against the few of the letter's
// that reach into the hole's box), by cells over the overlap where they are
// many, so that sides that do not come within a cell of each other are
// never compared. (A contour is taken not to cross itself, as a font's do
// not.)
std::vector<std::pair<std::int32_t, double>> crossings_of(const std::vector<segment>& sides,
                                                          const std::vector<contour_span>& spans) {
  std::vector<std::pair<std::int32_t, double>> found;
  const std::size_t n = spans.size();
  const auto end_of = [&](std::size_t c) { return spans[c].end; };
  std::vector<box> boxes(n);
  for (std::size_t c = 0; c < n; ++c) {
    const segment& first = sides[spans[c].first];
    box b{first.x0, first.y0, first.x0, first.y0};
    for (std::size_t s = spans[c].first; s < end_of(c); ++s) {
      b.x0 = std::min(b.x0, double(sides[s].x0)), b.y0 = std::min(b.y0, double(sides[s].y0));
      b.x1 = std::max(b.x1, double(sides[s].x0)), b.y1 = std::max(b.y1, double(sides[s].y0));
    }
    boxes[c] = b;
  }
  // The sides of t meeting those of u (lower ones first: each pair is
  // measured the same way round however it was found).
  const auto meet = [&](std::int32_t t, std::int32_t u) {
    double ta, tb;
    const std::int32_t lo = std::min(t, u), hi = std::max(t, u);
    if (!cross_point(sides[std::size_t(lo)], sides[std::size_t(hi)], ta, tb)) return;
    found.push_back({lo, ta});
    found.push_back({hi, tb});
  };
  // The contours whose boxes meet another's, by a sweep along x.
  std::vector<std::size_t> order(n);
  for (std::size_t c = 0; c < n; ++c) order[c] = c;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].x0 < boxes[b].x0 || (boxes[a].x0 == boxes[b].x0 && a < b);
  });
  std::vector<std::int32_t> in_a, in_b, both_sides;
  side_cells cells;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n && boxes[order[j]].x0 <= boxes[order[i]].x1; ++j) {
      const std::size_t ca = std::min(order[i], order[j]), cb = std::max(order[i], order[j]);
      const box &a = boxes[ca], &b = boxes[cb];
      if (a.y0 > b.y1 || b.y0 > a.y1) continue;
      const box o{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
      const auto reaching = [&](std::size_t c, std::vector<std::int32_t>& out) {
        out.clear();
        for (std::size_t s = spans[c].first; s < end_of(c); ++s) {
          const segment& g = sides[s];
          if (std::min(g.x0, g.x1) <= o.x1 && o.x0 <= std::max(g.x0, g.x1) && std::min(g.y0, g.y1) <= o.y1 &&
              o.y0 <= std::max(g.y0, g.y1))
            out.push_back(std::int32_t(s));
        }
      };
      reaching(ca, in_a), reaching(cb, in_b);
      if (in_a.size() * in_b.size() <= 64) {
        for (const std::int32_t t : in_a)
          for (const std::int32_t u : in_b) meet(t, u);
        continue;
      }
      // Cells of a pixel, or larger where the overlap would need more than
      // about a million. Both lists in the sides' order, so that each cell
      // holds its sides in that order.
      both_sides = in_a, both_sides.insert(both_sides.end(), in_b.begin(), in_b.end());
      const double size = std::max(1.0, std::sqrt((o.x1 - o.x0 + 1) * (o.y1 - o.y0 + 1) / double(1 << 20)));
      cells.build(sides, both_sides, o.x0, o.y0, o.x1, o.y1, size);
      const auto first_b = std::int32_t(spans[cb].first);
      for (int cj = 0; cj < cells.rows(); ++cj)
        for (int ci = 0; ci < cells.columns(); ++ci)
          for (const std::int32_t* t = cells.begin(ci, cj); t != cells.end(ci, cj); ++t)
            for (const std::int32_t* u = t + 1; u != cells.end(ci, cj); ++u)
              if ((*t < first_b) != (*u < first_b)) meet(*t, *u);
    }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

// The outline: each side cut where another contour crosses it or ends on
// it, and each piece kept when the filled region lies on exactly one of its
// sides, turned so that it lies on the left (y down), as the raster's traced
// outline has it. A contour that no other meets is all outline or none of
// it, and one test decides; one that others meet is decided piece by piece.
// Runs of kept pieces that follow one another are linked; a contour kept
// whole stays a closed loop.
bool signed_distance::keep_boundary(const std::vector<contour_span>& spans, progress& p) {
  segments_.clear(), next_.clear(), prev_.clear();
  const std::vector<std::pair<std::int32_t, double>> cuts = crossings_of(polygon_, spans);
  struct piece {
    float x0, y0, x1, y1;
    int side;  // 1: kept as it runs, -1: kept turned round, 0: not outline
  };
  // Which side of a piece the filled region lies on, by the winding just
  // off its middle on either hand.
  const auto side_of = [this](const piece& q) {
    const double dx = double(q.x1) - q.x0, dy = double(q.y1) - q.y0, len = std::sqrt(dx * dx + dy * dy);
    const double off = std::min(len / 8, 1.0 / 256), nx = dy / len, ny = -dx / len;
    const double mx = (double(q.x0) + q.x1) / 2, my = (double(q.y0) + q.y1) / 2;
    const bool left = winding_.at(mx + off * nx, my + off * ny) != 0;
    const bool right = winding_.at(mx - off * nx, my - off * ny) != 0;
    return left == right ? 0 : left ? 1 : -1;
  };
  // Two questions a contour, and two a piece where contours meet: a ray
  // across a row's sides answers a few of them quicker than filing the
  // sides by cells.
  if (!cuts.empty() || spans.size() > 16) winding_.index_sides();
  std::vector<piece> pieces;
  std::size_t tested = 0;
  // Most sides are kept whole (as many again where contours cross).
  const std::size_t expected = polygon_.size() + cuts.size();
  segments_.reserve(expected), next_.reserve(expected), prev_.reserve(expected);
  for (std::size_t c = 0; c < spans.size(); ++c) {
    const std::size_t a = spans[c].first, b = spans[c].end;
    pieces.clear();
    auto k = std::lower_bound(cuts.begin(), cuts.end(), std::pair<std::int32_t, double>(std::int32_t(a), -1.0));
    const bool met = k != cuts.end() && k->first < std::int32_t(b);
    if (!met) {
      // No other meets it: its sides are its pieces (none is a point, as
      // equal points were merged), decided by the longest, the test the
      // least likely to fall near another contour; kept whole as a loop.
      std::size_t longest = a;
      double most = -1;
      for (std::size_t q = a; q < b; ++q) {
        const double dx = double(polygon_[q].x1) - polygon_[q].x0, dy = double(polygon_[q].y1) - polygon_[q].y0;
        if (dx * dx + dy * dy > most) most = dx * dx + dy * dy, longest = q;
      }
      const segment& g = polygon_[longest];
      const int side = side_of({g.x0, g.y0, g.x1, g.y1, 0});
      if (side == 0) continue;
      const auto first = std::int32_t(segments_.size());
      if (side > 0)
        segments_.insert(segments_.end(), polygon_.begin() + std::ptrdiff_t(a), polygon_.begin() + std::ptrdiff_t(b));
      else
        for (std::size_t q = b; q-- > a;)
          segments_.push_back({polygon_[q].x1, polygon_[q].y1, polygon_[q].x0, polygon_[q].y0});
      const auto last = std::int32_t(segments_.size()) - 1;
      for (std::int32_t q = first; q <= last; ++q) next_.push_back(q < last ? q + 1 : first), prev_.push_back(q > first ? q - 1 : last);
      continue;
    }
    for (std::size_t s = a; s < b; ++s) {
      const segment& g = polygon_[s];
      float x = g.x0, y = g.y0;
      for (; k != cuts.end() && k->first == std::int32_t(s); ++k) {
        const float nx = float(g.x0 + k->second * (double(g.x1) - g.x0));
        const float ny = float(g.y0 + k->second * (double(g.y1) - g.y0));
        if (nx != x || ny != y) pieces.push_back({x, y, nx, ny, 0}), x = nx, y = ny;
      }
      if (g.x1 != x || g.y1 != y) pieces.push_back({x, y, g.x1, g.y1, 0});
    }
    if (pieces.empty()) continue;
    for (piece& q : pieces) {
      if (++tested % 4096 == 0 && !p.serve()) return false;
      q.side = side_of(q);
    }
    bool whole = true;
    for (const piece& q : pieces) whole = whole && q.side == pieces.front().side;
    if (whole && pieces.front().side == 0) continue;
    // Start where a run starts, so that every run lies in one stretch.
    if (!whole) {
      std::size_t at = 0;
      while (at < pieces.size() && pieces[at].side == pieces[(at + pieces.size() - 1) % pieces.size()].side) ++at;
      std::rotate(pieces.begin(), pieces.begin() + std::ptrdiff_t(at % pieces.size()), pieces.end());
    }
    for (std::size_t i = 0; i < pieces.size();) {
      std::size_t e = i + 1;
      while (e < pieces.size() && pieces[e].side == pieces[i].side) ++e;
      if (pieces[i].side != 0) {
        const auto first = std::int32_t(segments_.size());
        if (pieces[i].side > 0)
          for (std::size_t q = i; q < e; ++q) segments_.push_back({pieces[q].x0, pieces[q].y0, pieces[q].x1, pieces[q].y1});
        else
          for (std::size_t q = e; q-- > i;) segments_.push_back({pieces[q].x1, pieces[q].y1, pieces[q].x0, pieces[q].y0});
        const auto last = std::int32_t(segments_.size()) - 1;
        for (std::int32_t q = first; q <= last; ++q) {
          next_.push_back(q < last ? q + 1 : (whole ? first : -1));
          prev_.push_back(q > first ? q - 1 : (whole ? last : -1));
        }
      }
      i = e;
    }
  }
  return true;
}

bool signed_distance::build(const letter_outline& outline, field_reach reach, progress& p, int threads) {
  coverage_ = nullptr;
  width_ = std::max(outline.width, 0);
  height_ = std::max(outline.height, 0);
  take_reach(reach);
  window_ = 2;
  scale_ = 1;
  too_detailed_ = false;
  segments_.clear(), next_.clear(), prev_.clear(), nearest_.clear(), delta_.clear(), normals_.clear();
  if (!take_contours(outline, p)) {
    segments_ = {}, next_ = {}, prev_ = {}, polygon_ = {}, winding_ = {};
    return false;
  }
  const std::size_t n = std::size_t(width_) * std::size_t(height_);
  nearest_.assign(n, -1);
  delta_.assign(n, std::numeric_limits<float>::infinity());  // the squared distances while searched
  if (n == 0) return true;
  if (!search_segments(p, delta_.data(), threads)) return false;

  // Each pixel's segment and its side by the winding at its centre, coded
  // as the raster's build codes them, and its delta.
  const double inside2 = reach_inside_ * reach_inside_, outside2 = reach_outside_ * reach_outside_;
  const float far_in = float(far_delta(true)), far_out = float(far_delta(false));
  const settle_limits limits{inside2, outside2, far_in, far_out};
  const auto settle = [&](int y) {
    const std::size_t row = std::size_t(y) * std::size_t(width_);
    settle_row(winding_.centres(y), nearest_.data() + row, delta_.data() + row, width_, limits);
  };
  if (!for_each_row(height_, threads, p, settle)) return false;
  smooth_normals();
  // A colour glyph's silhouette is traced from its drawing, whose coverage
  // its edge's pixels then take, as a mask's do.
  if (match_coverage_ && !outline.colors.empty()) match_glyph_coverage(outline.colors);
  return true;
}

}  // namespace render::style
