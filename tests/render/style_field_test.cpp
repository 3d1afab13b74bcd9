// The signed distance field: sign, unit and accuracy against shapes whose
// distances are known exactly.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "render/style/signed_distance.h"
#include "render/style/style_math.h"
#include "style_fixture.h"

namespace {

using render::style::signed_distance;

struct field_case {
  const char* name;
  fixture::shape s;
  int scale;
  double tolerance;  // in output pixels
};

TEST(StyleField, MatchesExactDistanceOfDiscBarAndRing) {
  const field_case cases[] = {
      {"disc, scale 4", fixture::disc(60.3, 59.7, 50), 4, 0.02},
      {"disc, scale 1", fixture::disc(60.3, 59.7, 50), 1, 0.08},
      {"bar, scale 2", fixture::bar(40.25, 71.6), 2, 0.01},
      {"thin ring, scale 8", fixture::ring(30.4, 30.55, 12, 15), 8, 0.01},
  };
  for (const field_case& fc : cases) {
    SCOPED_TRACE(fc.name);
    const auto cov = fixture::coverage_of(fc.s, 120, 120, fc.scale);
    signed_distance field;
    render::no_progress p;
    ASSERT_TRUE(field.build(cov, 20, p));
    ASSERT_EQ(field.width(), 120);
    double worst = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const double exact = fc.s(x + 0.5, y + 0.5);
        // The bar ends at the raster's sides: look only where they are far.
        if (std::fabs(exact) > 18 || x < 25 || x >= 95) continue;
        const auto f = field.at(x, y);
        ASSERT_TRUE(f.near) << x << "," << y;
        worst = std::max(worst, std::fabs(f.delta - exact));
      }
    EXPECT_LT(worst, fc.tolerance);
  }
}

TEST(StyleField, PositiveInsideGradientPointsInwardFarIsCapped) {
  const auto cov = fixture::coverage_of(fixture::disc(40, 40, 20), 80, 80, 2);
  signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(cov, 12, p));
  const auto inside = field.at(30, 39);  // (30.5, 39.5): 9.5 left of the centre, half a pixel up
  EXPECT_NEAR(inside.delta, 20 - std::hypot(9.5, 0.5), 0.02);
  EXPECT_NEAR(inside.nx, 9.5 / std::hypot(9.5, 0.5), 2e-3);  // towards the centre: rightwards
  EXPECT_NEAR(inside.ny, 0.5 / std::hypot(9.5, 0.5), 5e-3);
  const auto outside = field.at(39, 17);  // (39.5, 17.5): above the disc, 2.5 out
  EXPECT_NEAR(outside.delta, 20 - std::hypot(0.5, 22.5), 0.02);
  EXPECT_NEAR(outside.ny, 22.5 / std::hypot(0.5, 22.5), 2e-3);  // downwards, into the disc
  EXPECT_NEAR(outside.nx, 0.5 / std::hypot(0.5, 22.5), 5e-3);
  EXPECT_FALSE(field.at(2, 2).near);
  EXPECT_EQ(field.at(2, 2).delta, -13.0);   // reach + 1, outside
  EXPECT_EQ(field.at(40, 40).delta, 13.0);  // and inside
  EXPECT_NEAR(field.delta_at(40.0, 22.75), 2.75, 0.02);
}

// Letters and strokes at any angle, with convex and reflex corners: a
// square, two discs and a slanted stroke, overlapping.
fixture::shape shapes_with_corners() {
  const auto square = [](double x, double y) { return std::min({x - 14.2, 41.7 - x, y - 12.6, 38.1 - y}); };
  const auto d1 = fixture::disc(47.3, 40.6, 13.2), d2 = fixture::disc(88.1, 27.4, 6.4);
  const double nx = std::cos(0.43), ny = std::sin(0.43);
  const auto stroke = [=](double x, double y) { return 3.1 - std::fabs((x - 70.0) * nx + (y - 50.0) * ny); };
  return [=](double x, double y) { return std::max({square(x, y), d1(x, y), d2(x, y), stroke(x, y)}); };
}

// The field's pixels against the nearest of its outline's segments, found
// by trying every one: how many lie within reach, and how many of those
// (or of the ones beyond, which hold reach + 1) the field has wrong, the
// first of them at (x, y).
struct nearest_check {
  int near = 0, wrong = 0, x = -1, y = -1;
};

nearest_check check_nearest_segments(const signed_distance& field, double reach) {
  nearest_check c;
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < field.width(); ++x) {
      double exact = 1e9, qx, qy;
      for (const render::style::segment& s : field.segments())
        exact = std::min(exact, render::style::distance_to(s, x + 0.5, y + 0.5, qx, qy));
      const auto f = field.at(x, y);
      bool right = true;
      if (exact <= reach - 1e-3)
        ++c.near, right = f.near && std::fabs(std::fabs(f.delta) - exact) <= 1e-5 * (1 + exact);
      else if (exact > reach + 1e-3)
        right = !f.near && std::fabs(f.delta) == reach + 1;
      if (!right && c.wrong++ == 0) c.x = x, c.y = y;
    }
  return c;
}

// delta is the distance to the nearest of the traced outline's segments,
// whichever way the outline turns next to a pixel: on a sharp raster (all
// staircase, every vertex a corner), a smooth one, and one drawn finer;
// within each side's reach where the two differ, and far beyond it.
TEST(StyleField, EachPixelWithinReachFindsItsNearestSegment) {
  struct raster_case {
    const char* name;
    int scale;
    bool sharp;  // coverage 0 or 255 only
    render::style::field_reach reach;
  };
  const raster_case cases[] = {
      {"sharp, scale 1", 1, true, {9, 9}},
      {"smooth, scale 1", 1, false, {9, 9}},
      {"smooth, scale 3", 3, false, {9, 9}},
      {"sharp, scale 1, 2 inside and 9 outside", 1, true, {2, 9}},
      {"smooth, scale 3, 9 inside and 1.5 outside", 3, false, {9, 1.5}},
  };
  const int w = 110, h = 70;
  for (const raster_case& rc : cases) {
    SCOPED_TRACE(rc.name);
    auto cov = fixture::coverage_of(shapes_with_corners(), w, h, rc.scale);
    if (rc.sharp)
      for (std::uint8_t& v : cov.pixels) v = v > 127 ? 255 : 0;
    signed_distance field;
    render::no_progress p;
    ASSERT_TRUE(field.build(cov, rc.reach, p));
    int near = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double exact = 1e9, qx, qy;
        for (const render::style::segment& s : field.segments())
          exact = std::min(exact, render::style::distance_to(s, x + 0.5, y + 0.5, qx, qy));
        const auto f = field.at(x, y);
        const double reach = f.delta > 0 ? rc.reach.inside : rc.reach.outside;
        if (exact <= reach - 1e-3) {
          ASSERT_TRUE(f.near) << x << "," << y;
          ASSERT_NEAR(std::fabs(f.delta), exact, 1e-5 * (1 + exact)) << x << "," << y;
          ++near;
        } else if (exact > reach + 1e-3) {
          ASSERT_FALSE(f.near) << x << "," << y;
          ASSERT_EQ(std::fabs(f.delta), reach + 1) << x << "," << y;
        }
      }
    // The shapes' band, not an empty raster.
    EXPECT_GT(near, rc.reach.inside == rc.reach.outside ? w * h / 3 : w * h / 8);
  }
}

// The same for polygons, as the text's are: curves flattened into many
// short sides that turn a little at every vertex, sides at any angle, and
// pictures so narrow that a pixel's row ends next to it, on one thread and
// on three.
TEST(StyleField, EachPixelOfPolygonsWithinReachFindsItsNearestSegment) {
  using render::style::outline_point;
  // An ellipse of n points, turned by a; and a slanted sliver with sharp
  // corners.
  const auto ellipse = [](double cx, double cy, double rx, double ry, double a, int n) {
    std::vector<outline_point> c;
    for (int i = 0; i < n; ++i) {
      const double t = 2 * render::style::pi * i / n, x = rx * std::cos(t), y = ry * std::sin(t);
      c.push_back({cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)});
    }
    return c;
  };
  const std::vector<outline_point> sliver = {{0.3, -2.2}, {1.6, 3.1}, {0.9, 17.4}, {-0.4, 9.8}};
  struct polygon_case {
    const char* name;
    int width, height;
    std::vector<std::vector<outline_point>> contours;
    double reach;
  };
  const polygon_case cases[] = {
      {"ellipse of 900 sides and a disc of 300", 64, 44,
       {ellipse(30.3, 21.7, 24.6, 13.2, 0.31, 900), ellipse(50.1, 30.4, 6.3, 6.3, 0, 300)}, 4},
      {"the same, a long reach", 64, 44,
       {ellipse(30.3, 21.7, 24.6, 13.2, 0.31, 900), ellipse(50.1, 30.4, 6.3, 6.3, 0, 300)}, 11},
      {"a sliver in a picture a pixel wide", 1, 16, {sliver}, 3},
      {"a sliver in a picture two pixels wide", 2, 16, {sliver}, 3},
      {"an ellipse in a picture three pixels wide", 3, 30, {ellipse(1.4, 15.2, 1.1, 12.5, 0.05, 400)}, 2.5},
      {"an ellipse in a picture a pixel tall", 30, 1, {ellipse(15.3, 0.4, 12.5, 1.2, 0, 400)}, 2.5},
  };
  for (const polygon_case& pc : cases) {
    SCOPED_TRACE(pc.name);
    render::style::letter_outline o;
    o.width = pc.width, o.height = pc.height;
    o.contours = pc.contours;
    signed_distance one, three;
    render::no_progress p;
    ASSERT_TRUE(one.build(o, pc.reach, p, 1));
    ASSERT_TRUE(three.build(o, pc.reach, p, 3));
    const nearest_check c = check_nearest_segments(one, pc.reach);
    EXPECT_EQ(c.wrong, 0) << "the first at " << c.x << "," << c.y;
    EXPECT_GT(c.near, pc.width * pc.height / 4);
    for (int y = 0; y < pc.height; ++y)
      for (int x = 0; x < pc.width; ++x) ASSERT_EQ(one.at(x, y).delta, three.at(x, y).delta) << x << "," << y;
  }
}

TEST(StyleField, OutputIsRasterSizeDividedByScaleRoundedUp) {
  render::style::coverage_raster c;
  c.width = 10, c.height = 7, c.scale = 4;
  c.pixels.assign(70, 255);
  signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(c, 3, p));
  EXPECT_EQ(field.width(), 3);
  EXPECT_EQ(field.height(), 2);
  // All inside: the outline runs round the raster's edge (the level halfway
  // between 255 and the padding's 0).
  EXPECT_NEAR(field.at(0, 0).delta, 0.5, 1e-6);
  EXPECT_NEAR(field.at(1, 1).delta, 0.25, 1e-6);  // centre (1.5, 1.5): the bottom edge at 7 / 4
  EXPECT_NEAR(field.at(2, 0).delta, 0.0, 1e-6);   // centre (2.5, 0.5): on the right edge, 10 / 4
}

}  // namespace

namespace outline {

using render::style::letter_outline;
using render::style::outline_point;

// The disc as a polygon of n points (n large: within 1e-5 of the circle).
std::vector<outline_point> circle(double cx, double cy, double r, int n) {
  std::vector<outline_point> c;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * render::style::pi * i / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}
std::vector<outline_point> box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
// The contour with each side cut into k pieces along it.
std::vector<outline_point> in_pieces(const std::vector<outline_point>& c, int k) {
  std::vector<outline_point> out;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const outline_point &a = c[i], &b = c[(i + 1) % c.size()];
    for (int j = 0; j < k; ++j) out.push_back({a.x + (b.x - a.x) * j / k, a.y + (b.y - a.y) * j / k});
  }
  return out;
}
std::vector<outline_point> reversed(std::vector<outline_point> c) {
  std::reverse(c.begin(), c.end());
  return c;
}
// The signed distance of the rectangle x0..x1 by y0..y1.
double box_distance(double x0, double y0, double x1, double y1, double x, double y) {
  const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
  if (dx > 0 || dy > 0) return -std::hypot(dx, dy);
  return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

struct outline_case {
  const char* name;
  std::vector<std::vector<outline_point>> contours;
  fixture::shape exact;
  render::style::field_reach reach = {20, 20};
};

// Polygons, filled by the winding rule: delta is the distance to the sides
// that bound the filled region, whichever way the contours run; sides
// inside another letter (two boxes overlapping, as an underline crosses a
// descender) are no outline, nor is a contour inside another that runs the
// same way; one that runs the other way is a hole.
TEST(StyleField, PolygonsGiveTheExactDistanceToTheFilledRegionsBoundary) {
  const outline_case cases[] = {
      {"disc", {circle(60.3, 59.7, 50, 4096)}, fixture::disc(60.3, 59.7, 50)},
      {"disc, the other way round", {reversed(circle(60.3, 59.7, 50, 4096))}, fixture::disc(60.3, 59.7, 50)},
      {"two boxes overlapping",
       {box(10, 20.5, 70, 60), box(50.25, 20.5, 110, 60)},
       [](double x, double y) { return box_distance(10, 20.5, 110, 60, x, y); }},
      // Hundreds of sides of each reach the other's box: the meeting places
      // are found by cells.
      {"two boxes overlapping, their sides in many pieces",
       {in_pieces(box(10, 20.5, 70, 60), 256), in_pieces(box(50.25, 20.5, 110, 60), 256)},
       [](double x, double y) { return box_distance(10, 20.5, 110, 60, x, y); }},
      {"a box inside a box, the same way",
       {box(10, 10, 110, 110), box(40, 40, 80, 80)},
       [](double x, double y) { return box_distance(10, 10, 110, 110, x, y); }},
      {"a box inside a box, the other way: a hole",
       {box(10, 10, 110, 110), reversed(box(40.5, 40.5, 80, 80))},
       [](double x, double y) {
         return std::min(box_distance(10, 10, 110, 110, x, y), -box_distance(40.5, 40.5, 80, 80, x, y));
       }},
      {"disc, 3 inside and 20 outside", {circle(60.3, 59.7, 50, 4096)}, fixture::disc(60.3, 59.7, 50), {3, 20}},
      {"a hole, 20 inside and 2.5 outside",
       {box(10, 10, 110, 110), reversed(box(40.5, 40.5, 80, 80))},
       [](double x, double y) {
         return std::min(box_distance(10, 10, 110, 110, x, y), -box_distance(40.5, 40.5, 80, 80, x, y));
       },
       {20, 2.5}},
  };
  for (const outline_case& oc : cases) {
    SCOPED_TRACE(oc.name);
    letter_outline o;
    o.width = o.height = 120;
    o.contours = oc.contours;
    signed_distance one, three;
    render::no_progress p;
    ASSERT_TRUE(one.build(o, oc.reach, p, 1));
    ASSERT_TRUE(three.build(o, oc.reach, p, 3));
    double worst = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const double exact = oc.exact(x + 0.5, y + 0.5);
        const double reach = exact > 0 ? oc.reach.inside : oc.reach.outside;
        const auto f = one.at(x, y);
        ASSERT_EQ(f.delta, three.at(x, y).delta) << x << "," << y;
        if (std::fabs(exact) > reach) {
          ASSERT_FALSE(f.near) << x << "," << y;
          ASSERT_EQ(f.delta, exact > 0 ? reach + 1 : -(reach + 1)) << x << "," << y;
          continue;
        }
        if (std::fabs(exact) < reach - 0.1) ASSERT_TRUE(f.near) << x << "," << y;
        if (f.near) worst = std::max(worst, std::fabs(f.delta - exact));
      }
    EXPECT_LT(worst, 1e-4);
  }
}

}  // namespace outline

namespace {

// Every pixel's delta, gradient and nearness, bit for bit.
void expect_same_fields(const signed_distance& a, const signed_distance& b) {
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const auto f = a.at(x, y), g = b.at(x, y);
      ASSERT_EQ(f.delta, g.delta) << x << "," << y;
      ASSERT_EQ(f.near, g.near) << x << "," << y;
      ASSERT_EQ(f.nx, g.nx) << x << "," << y;
      ASSERT_EQ(f.ny, g.ny) << x << "," << y;
    }
}

}  // namespace

// Flooding from each segment finds the same field as measuring its areas,
// bit for bit (the first of equidistant segments kept either way), on a
// sharp and a smooth raster, on polygons that run off the picture, with
// short, long and uneven reaches; and it finds each pixel's nearest
// segment, as the areas do.
TEST(StyleField, FloodingFindsTheSameFieldAsTheAreas) {
  using way = signed_distance::search_way;
  struct reach_case {
    double inside, outside;
  };
  const reach_case reaches[] = {{3, 3}, {9, 9}, {2, 40}, {25, 1.5}};
  const int w = 110, h = 70;
  for (const bool sharp : {true, false}) {
    auto cov = fixture::coverage_of(shapes_with_corners(), w, h, sharp ? 1 : 3);
    if (sharp)
      for (std::uint8_t& v : cov.pixels) v = v > 127 ? 255 : 0;
    for (const reach_case& r : reaches) {
      SCOPED_TRACE(testing::Message() << (sharp ? "sharp" : "smooth") << ", reach " << r.inside << " / " << r.outside);
      signed_distance areas, flood;
      areas.search_by(way::areas), flood.search_by(way::flood);
      render::no_progress p;
      ASSERT_TRUE(areas.build(cov, {r.inside, r.outside}, p, 3));
      ASSERT_TRUE(flood.build(cov, {r.inside, r.outside}, p));
      expect_same_fields(areas, flood);
      if (r.inside == r.outside) {
        const nearest_check c = check_nearest_segments(flood, r.inside);
        EXPECT_EQ(c.wrong, 0) << "the first at " << c.x << "," << c.y;
      }
    }
  }
  // Polygons: a ring of 600 sides and a square that runs far off the
  // picture's left and top.
  render::style::letter_outline o;
  o.width = 50, o.height = 40;
  std::vector<render::style::outline_point> ring;
  for (int i = 0; i < 600; ++i) {
    const double t = 2 * render::style::pi * i / 600;
    ring.push_back({30.2 + 11.3 * std::cos(t), 21.9 + 11.3 * std::sin(t)});
  }
  o.contours = {ring, {{-30.5, -20.25}, {8.5, -20.25}, {8.5, 12.75}, {-30.5, 12.75}}};
  for (const double reach : {4.0, 30.0}) {
    SCOPED_TRACE(testing::Message() << "polygons, reach " << reach);
    signed_distance areas, flood;
    areas.search_by(way::areas), flood.search_by(way::flood);
    render::no_progress p;
    ASSERT_TRUE(areas.build(o, reach, p, 2));
    ASSERT_TRUE(flood.build(o, reach, p));
    expect_same_fields(areas, flood);
    const nearest_check c = check_nearest_segments(flood, reach);
    EXPECT_EQ(c.wrong, 0) << "the first at " << c.x << "," << c.y;
  }
}

// A contour drawn 300 times over at one place (stacked marks), across
// another: the outline and the field are the once-drawn contour's, bit for
// bit, though the winding there runs past what a pixel's centre holds.
TEST(StyleField, StackedCopiesOfAContourGiveItsOwnOutline) {
  render::style::letter_outline once, stacked;
  once.width = stacked.width = 40, once.height = stacked.height = 30;
  const std::vector<render::style::outline_point> square = {{5.5, 5.25}, {24.75, 5.25}, {24.75, 22.5}, {5.5, 22.5}};
  const std::vector<render::style::outline_point> mark = {{20.3, 12.1}, {33.6, 9.7}, {27.2, 25.4}};
  once.contours = {square, mark};
  stacked.contours = {square};
  for (int i = 0; i < 300; ++i) stacked.contours.push_back(mark);
  signed_distance a, b;
  render::no_progress p;
  ASSERT_TRUE(a.build(once, 6, p));
  ASSERT_TRUE(b.build(stacked, 6, p));
  EXPECT_EQ(a.segments().size(), b.segments().size());
  expect_same_fields(a, b);
  EXPECT_GT(b.at(29, 14).delta, 0);  // in the mark, beyond the square
  EXPECT_LT(b.at(35, 20).delta, 0);  // beside it
  // The same given once with its count, or split between two counts.
  render::style::letter_outline counted = once, split = once;
  counted.counts = {1, 300};
  split.contours.push_back(mark);
  split.counts = {1, 120, 180};
  signed_distance c, d;
  ASSERT_TRUE(c.build(counted, 6, p));
  ASSERT_TRUE(d.build(split, 6, p));
  expect_same_fields(b, c);
  expect_same_fields(b, d);
  // Run the other way round, the mark takes one away from the square's
  // winding each time it is drawn: once, their overlap is empty (1 - 1);
  // twice, filled again (1 - 2). A count stands for that many copies.
  const std::vector<render::style::outline_point> reversed(mark.rbegin(), mark.rend());
  render::style::letter_outline hole = once, twice = once, two = once;
  hole.contours = twice.contours = {square, reversed};
  twice.counts = {1, 2};
  two.contours = {square, reversed, reversed};
  signed_distance e, f, g;
  ASSERT_TRUE(e.build(hole, 6, p));
  ASSERT_TRUE(f.build(twice, 6, p));
  ASSERT_TRUE(g.build(two, 6, p));
  expect_same_fields(f, g);
  EXPECT_LT(e.at(22, 14).delta, 0);
  EXPECT_GT(f.at(22, 14).delta, 0);
}
