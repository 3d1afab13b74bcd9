// The layer styles against values worked out by hand on small shapes:
// strokes inside and centred, stroke fills, the gradient on a square and as
// an overlay, blend modes in the pass, the inner shadow, the satin and the
// contours.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "render/style/style_pass.h"
#include "style_fixture.h"

namespace {

using namespace render::style;
using namespace fixture;

// A square with sides x0..x1, y0..y1.
fixture::shape square(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) {
    const double inside = std::min({x - x0, x1 - x, y - y0, y1 - y});
    if (inside >= 0) return inside;
    const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
    return -std::hypot(dx, dy);
  };
}

TEST(StyleLayers, InsideAndCentredStrokesCoverTheirRings) {
  const auto cov = fixture::coverage_of(fixture::disc(60.3, 59.7, 50), 121, 121, 4);
  struct row {
    int position;
    double r_out, r_in;
  };
  for (const row r : {row{2, 50, 44}, row{1, 53, 47}}) {
    style_inputs in = fixture::plain_inputs(cov);
    in.inside.color = in.outside.color = 0x0000FF;  // red letters
    in.style.stroke_width[0] = 6, in.style.stroke_color[0] = 0x00FF00, in.style.stroke_position[0] = r.position;
    const style_output out = run(in);
    double stroke = 0, letters = 0;
    for (std::uint32_t p : out.rgb) stroke += green(p) / 255.0, letters += red(p) / 255.0;
    const double ring = pi * (r.r_out * r.r_out - r.r_in * r.r_in);
    EXPECT_NEAR(stroke, ring, ring * 0.005) << r.position;
    EXPECT_NEAR(letters, pi * r.r_in * r.r_in, pi * r.r_in * r.r_in * 0.005) << r.position;
  }
}

TEST(StyleLayers, StrokesStackOutwardAndInwardByTheirPositions) {
  // On a bar from row 20 to row 60: stroke 1 inside (4), stroke 2 centred
  // (4: 2 out, 2 in), stroke 3 outside (3): inward 20..24 stroke 1, 24..26
  // stroke 2; outward 18..20 stroke 2, 15..18 stroke 3.
  const auto cov = fixture::coverage_of(fixture::bar(20, 60), 40, 80, 1);
  style_inputs in = fixture::plain_inputs(cov);
  settings::style_params& p = in.style;
  p.stroke_width[0] = 4, p.stroke_color[0] = 0x0000FF, p.stroke_position[0] = 2;
  p.stroke_width[1] = 4, p.stroke_color[1] = 0x00FF00, p.stroke_position[1] = 1;
  p.stroke_width[2] = 3, p.stroke_color[2] = 0xFF0000;
  const style_output out = run(in);
  const auto colour_at_row = [&](int y) { return at(out, 20, y) & 0xFFFFFF; };
  EXPECT_EQ(colour_at_row(14), 0x000000u);
  for (int y : {15, 16, 17}) EXPECT_EQ(colour_at_row(y), 0x0000FFu) << y;  // blue (0xAARRGGBB)
  for (int y : {18, 19}) EXPECT_EQ(colour_at_row(y), 0x00FF00u) << y;
  for (int y : {20, 21, 22, 23}) EXPECT_EQ(colour_at_row(y), 0xFF0000u) << y;
  for (int y : {24, 25}) EXPECT_EQ(colour_at_row(y), 0x00FF00u) << y;
  EXPECT_EQ(colour_at_row(26), 0xFFFFFFu);
}

TEST(StyleLayers, StrokesTakeTheGradientOrTheInsideFill) {
  const auto cov = fixture::coverage_of(fixture::bar(20, 60), 40, 80, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = 0x123456;
  settings::style_params& p = in.style;
  p.stroke_width[0] = 4, p.stroke_fill[0] = 2;
  const style_output inside = run(in);
  EXPECT_EQ(at(inside, 20, 17) & 0xFFFFFF, 0x563412u);
  // The gradient along 90 over the letters' box (rows 20..60): black at the
  // top, white at the bottom; a stroke inside takes it where it lies.
  p.stroke_fill[0] = 1, p.stroke_position[0] = 2;
  p.gradient_stops = QStringLiteral("0:0,100:0xFFFFFF");
  const style_output graded = run(in);
  EXPECT_NEAR(red(at(graded, 20, 21)), 255 * 1.5 / 40, 1);
  EXPECT_NEAR(red(at(graded, 20, 58)), 255 * 38.5 / 40, 1);
}

TEST(StyleLayers, RadialGradientRunsFromTheSquaresCentreToItsCorners) {
  // The square 10.5..90.5 (drawn at scale 2): its centre is pixel 50's, its
  // half-diagonal R = 40 sqrt 2, and pixel (70, 70)'s centre lies at R / 2.
  const auto cov = fixture::coverage_of(square(10.5, 10.5, 90.5, 90.5), 100, 100, 2);
  style_inputs in = fixture::plain_inputs(cov);
  in.style.inside_gradient = 1, in.style.gradient_style = 1;
  in.style.gradient_stops = QStringLiteral("0:0x000000,100:0x0000FF");
  const style_output out = run(in);
  EXPECT_EQ(red(at(out, 50, 50)), 0);
  EXPECT_NEAR(red(at(out, 70, 70)), 127.5, 1);
  EXPECT_NEAR(red(at(out, 30, 70)), 127.5, 1);
  // The corner pixels wholly inside, their centres 39 sqrt 2 from the centre.
  EXPECT_NEAR(red(at(out, 11, 11)), 255 * 39.0 / 40, 1);
  EXPECT_NEAR(red(at(out, 89, 89)), 255 * 39.0 / 40, 1);
  EXPECT_EQ(green(at(out, 89, 89)), 0);
}

TEST(StyleLayers, GradientOverlayBlendsOverTheFill) {
  const auto cov = fixture::coverage_of(square(10, 10, 50, 50), 60, 60, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0xC08040;  // 0x4080C0 as RGB
  settings::style_params& p = in.style;
  p.gradient_overlay = 1, p.gradient_stops = QStringLiteral("0:0x808080");
  struct row {
    int blend;
    std::uint32_t expected;  // 0xRRGGBB
  };
  // Multiply: 64 * 128 / 255 ...; screen: Cb + Cs - Cb Cs.
  for (const row r : {row{1, 0x204060}, row{2, 0xA0C0E0}, row{0, 0x808080}}) {
    p.gradient_overlay_blend = r.blend;
    const std::uint32_t v = at(run(in), 30, 30);
    EXPECT_NEAR(red(v), int(r.expected >> 16), 1) << r.blend;
    EXPECT_NEAR(green(v), int(r.expected >> 8 & 0xFF), 1) << r.blend;
    EXPECT_NEAR(blue(v), int(r.expected & 0xFF), 1) << r.blend;
  }
  p.gradient_overlay_opacity = 50, p.gradient_overlay_blend = 1;
  EXPECT_NEAR(red(at(run(in), 30, 30)), (0x20 + 0x40) / 2, 1);
}

TEST(StyleLayers, InnerShadowDarkensTheEdgesItIsCastFrom) {
  // A disc of radius 25 about pixel 40's centre; Size 6 gives sigma 2. At a
  // depth of 2 px, a straight edge's blurred inverse is Phi(-2 / 2) = 0.159;
  // offset by (4, 4), the upper-left point lies 2 - 4 sqrt 2 = -3.66 from the
  // shifted edge (Phi(3.66 / 2) = 0.966 of the shadow), the lower-right one
  // 7.66 inside it (none).
  const auto cov = fixture::coverage_of(fixture::disc(40.5, 40.5, 25), 81, 81, 2);
  style_inputs in = fixture::plain_inputs(cov);
  settings::style_params& p = in.style;
  p.inner_shadow_size = 6, p.inner_shadow_dx = 4, p.inner_shadow_dy = 4, p.inner_shadow_opacity = 100;
  p.inner_shadow_blend = 0;
  const style_output out = run(in);
  const double step = 23 / std::sqrt(2.0);
  const int near = int(40.5 - step), far = int(40.5 + step);
  EXPECT_LT(red(at(out, near, near)), 30);  // upper left: in the shadow
  EXPECT_GE(red(at(out, far, far)), 254);   // lower right: untouched
  EXPECT_GE(red(at(out, 40, 40)), 254);     // the middle, far from it
  // No offset: an even rim, 255 (1 - 0.159) = 214 at a depth of 2 (a little
  // darker on the disc's curve).
  p.inner_shadow_dx = p.inner_shadow_dy = 0;
  const style_output even = run(in);
  EXPECT_NEAR(red(at(even, 17, 40)), 214, 8);
  EXPECT_EQ(red(at(even, 17, 40)), red(at(even, 63, 40)));
  EXPECT_EQ(red(at(even, 40, 17)), red(at(even, 40, 63)));
  // Choke 50: grown by 3 px, sigma 1: at a depth of 2, Phi((3 - 2) / 1) = 0.84.
  p.inner_shadow_choke = 50;
  EXPECT_NEAR(red(at(run(in), 17, 40)), 255 * (1 - 0.841), 8);
}

TEST(StyleLayers, SatinShowsWhereTheShiftedLettersDiffer) {
  // A bar from row 20 to 60, shifted 4 px up and down: the difference is 1
  // within 8 px of either edge (24 - 4 .. 24 + 4 around row 24 is 20..28)
  // and 0 in the middle.
  const auto cov = fixture::coverage_of(fixture::bar(20, 60), 40, 80, 1);
  style_inputs in = fixture::plain_inputs(cov);
  settings::style_params& p = in.style;
  p.satin_size = 1, p.satin_distance = 4, p.satin_angle = 90, p.satin_opacity = 100, p.satin_blend = 0;
  const style_output out = run(in);
  EXPECT_LE(red(at(out, 20, 22)), 3);
  EXPECT_LE(red(at(out, 20, 57)), 3);
  EXPECT_GE(red(at(out, 20, 40)), 252);
  p.satin_invert = 1;
  const style_output inverted = run(in);
  EXPECT_GE(red(at(inverted, 20, 22)), 252);
  EXPECT_LE(red(at(inverted, 20, 40)), 3);
}

TEST(StyleLayers, RingContourPutsTheGlowsBrightestBandAwayFromTheOutline) {
  const auto cov = fixture::coverage_of(fixture::bar(40, 60), 40, 100, 1);
  style_inputs in = fixture::plain_inputs(cov);
  settings::style_params& p = in.style;
  p.outer_glow_size = 20, p.outer_glow_opacity = 100, p.outer_glow_contour = 5;
  p.outer_glow_technique = settings::glow_technique::precise;  // by distance, as the fall-off below
  const style_output out = run(in);
  // The fall-off is 1/2 where exp(-4.5 v^2) = 0.5056, v = 0.389: 7.8 px out,
  // where the ring's sin^2(pi / 2) = 1.
  int brightest = 0, at_y = 0;
  for (int y = 39; y >= 20; --y)
    if (red(at(out, 20, y)) > brightest) brightest = red(at(out, 20, y)), at_y = y;
  EXPECT_GE(brightest, 250);
  EXPECT_NEAR(40 - (at_y + 0.5), 7.8, 1);
  EXPECT_LE(red(at(out, 20, 39)), 20);  // by the outline the ring is dark
  // Linear: brightest at the outline.
  p.outer_glow_contour = 0;
  EXPECT_GE(red(at(run(in), 20, 39)), 250);
}

TEST(StyleLayers, ShadowBlendsWithTheBackgroundBeneath) {
  const auto cov = fixture::coverage_of(square(10, 10, 30, 30), 50, 50, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.background_color = 0xC08040;  // 0x4080C0
  in.shadowing = true, in.shadow_x = 8, in.shadow_y = 8, in.shadow_color = 0x808080;
  in.style.shadow_blend = 1;
  const std::uint32_t v = at(run(in), 35, 35);
  EXPECT_NEAR(red(v), 0x20, 1);
  EXPECT_NEAR(green(v), 0x40, 1);
  EXPECT_NEAR(blue(v), 0x60, 1);
}

}  // namespace

namespace {

// Grey letters (64) on a bar from row 20 to row 40 with an inner chisel-hard
// bevel 6 wide lit from straight below at altitude 45 (the lighting formula
// worked in style_pass_test: the lower slope's shade is 1, k = 0.75 of the
// highlight; the upper slope's 0, k = 0.75 of the shade).
style_inputs lit_bar(const render::style::coverage_raster& cov) {
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0x404040;
  settings::style_params& p = in.style;
  p.bevel_style = settings::bevel_style::inner, p.bevel_technique = settings::bevel_technique::chisel_hard;
  p.bevel_size = 6, p.light_angle = -90, p.light_altitude = 45;
  return in;
}

}  // namespace

TEST(StyleLayers, HighlightAndShadeTakeTheirBlendModes) {
  const auto cov = fixture::coverage_of(fixture::bar(20, 40), 100, 60, 1);
  style_inputs in = lit_bar(cov);
  in.style.highlight_color = in.style.shade_color = 0x808080;
  struct row {
    int blend;
    double lit, shaded;  // rows 37 and 22, delta 2.5
  };
  // Screen 128 over 64: 159.9; multiply: 32.1; normal: 128; each k = 0.75 of
  // the way from 64.
  const row rows[] = {{2, 64 + 0.75 * (159.87 - 64), 64 + 0.75 * (159.87 - 64)},
                      {1, 64 + 0.75 * (32.13 - 64), 64 + 0.75 * (32.13 - 64)},
                      {0, 64 + 0.75 * (128 - 64), 64 + 0.75 * (128 - 64)}};
  for (const row& r : rows) {
    in.style.highlight_blend = in.style.shade_blend = r.blend;
    const style_output out = run(in);
    EXPECT_NEAR(red(at(out, 50, 37)), r.lit, 1) << r.blend;
    EXPECT_NEAR(red(at(out, 50, 22)), r.shaded, 1) << r.blend;
  }
}

TEST(StyleLayers, ConeContourTurnsTheBevelsSlopeBackHalfWay) {
  // Cone: the height rises to the slope's middle (delta 3) and falls back,
  // twice as steep. On the lower slope at delta 1.5, N = (0, -2, 1) / sqrt 5,
  // N.L = 0.9487, shade 1/2 + (0.9487 - 0.7071) / (1 - 0.7071) / 2 = 0.912,
  // k = 2 (0.412) 0.75 = 0.619 of the way to white: 182.2. At delta 4.5 the
  // slope faces up: N.L < 0, shade 0, multiplied 75 % towards black: 16.
  const auto cov = fixture::coverage_of(fixture::bar(20, 40), 100, 60, 1);
  style_inputs in = lit_bar(cov);
  in.style.bevel_contour = 1;
  const style_output out = run(in);
  EXPECT_NEAR(red(at(out, 50, 38)), 182.2, 1.5);
  EXPECT_NEAR(red(at(out, 50, 35)), 16, 1.5);
  EXPECT_EQ(red(at(out, 50, 30)), 64);  // the plateau
}

TEST(StyleLayers, ShadowContourReshapesTheBlurredLevels) {
  // The square 10..30 casts its shadow 30 px to the right, blurred with
  // sigma 2. Cone: f(L) = 1 - |2L - 1|, clear where the shadow is whole,
  // darkest where it is half: at its edge (x = 60) pixels 59 and 60 read
  // L = Phi(+-0.25) = 0.599, 0.401, f = 0.802.
  const auto cov = fixture::coverage_of(square(10, 10, 30, 30), 80, 40, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.background_color = 0xFFFFFF;
  in.shadowing = true, in.shadow_x = 30, in.shadow_y = 0, in.shadow_color = 0;
  in.style.shadow_blur = 4, in.style.shadow_contour = 1;
  const style_output out = run(in);
  EXPECT_GE(red(at(out, 50, 20)), 253);
  EXPECT_NEAR(red(at(out, 59, 20)), 255 * (1 - 0.802), 8);
  EXPECT_NEAR(red(at(out, 60, 20)), 255 * (1 - 0.802), 8);
  EXPECT_GE(red(at(out, 70, 20)), 253);
  in.style.shadow_contour = 0;
  EXPECT_LE(red(at(run(in), 50, 20)), 2);
}

TEST(StyleLayers, InnerGlowTakesItsBlendMode) {
  // A white inner glow multiplied over grey leaves it grey exactly; drawn
  // normally it lightens the grey by the glow's opacity there: at delta 1.5
  // of Size 4, (exp(-4.5 (1.5 / 4)^2) - exp(-4.5)) / (1 - exp(-4.5)) = 0.526,
  // 128 + 0.526 (255 - 128) = 194.8.
  const auto cov = fixture::coverage_of(fixture::bar(20, 40), 100, 60, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0x808080;
  in.style.inner_glow_size = 4, in.style.inner_glow_opacity = 100, in.style.inner_glow_blend = 1;
  in.style.inner_glow_technique = settings::glow_technique::precise;  // full opacity by the outline
  EXPECT_EQ(red(at(run(in), 50, 21)), 128);
  in.style.inner_glow_blend = 0;
  EXPECT_NEAR(red(at(run(in), 50, 21)), 194.8, 1);
}

TEST(StyleLayers, InnerGlowContourAndOuterGlowBlend) {
  // Inner glow, ring contour: f(1) = 0 at the outline, 1 where the fall-off
  // is 1/2 (7.8 px in for Size 20), white over black.
  const auto cov = fixture::coverage_of(fixture::bar(20, 80), 40, 100, 1);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0;
  in.style.inner_glow_size = 20, in.style.inner_glow_opacity = 100, in.style.inner_glow_contour = 5;
  in.style.inner_glow_technique = settings::glow_technique::precise;  // the fall-off by distance
  const style_output ring = run(in);
  int brightest = 0, at_y = 0;
  for (int y = 20; y < 45; ++y)
    if (red(at(ring, 20, y)) > brightest) brightest = red(at(ring, 20, y)), at_y = y;
  EXPECT_GE(brightest, 250);
  EXPECT_NEAR(at_y + 0.5 - 20, 7.8, 1);
  EXPECT_LE(red(at(ring, 20, 20)), 20);
  // Outer glow multiplied over the shadow beneath it: a grey (0x808080)
  // shadow wholly under a glow of 0x4080C0 at full opacity (Spread 100)
  // shows their product, 0x204060.
  const auto sq = fixture::coverage_of(square(20, 20, 40, 40), 60, 60, 1);
  style_inputs g = fixture::plain_inputs(sq);
  g.shadowing = true, g.shadow_x = 0, g.shadow_y = 0, g.shadow_color = 0x808080;
  g.style.shadow_blur = 20;  // wide: the shadow's level near the square is 1/2 and more
  g.style.shadow_opacity = 100;
  g.style.outer_glow_size = 10, g.style.outer_glow_spread = 100, g.style.outer_glow_opacity = 100;
  g.style.outer_glow_technique = settings::glow_technique::precise;
  g.style.outer_glow_color = 0xC08040, g.style.outer_glow_blend = 1;
  const style_output out = run(g);
  const std::uint32_t v = out.argb[std::size_t(30) * out.width + 44];  // 4 px right of the square
  // Straight colour, the shadow's level beneath the glow's full opacity
  // being L: (1 - L) glow + L multiply(shadow, glow), as the W3C formula
  // has it for a backdrop of opacity L.
  EXPECT_EQ(fixture::alpha(v), 255);  // the glow is opaque there
  const double level = [&] {
    style_inputs s = g;
    s.style.outer_glow_size = 0;
    const style_output only = run(s);
    return fixture::alpha(only.argb[std::size_t(30) * only.width + 44]) / 255.0;
  }();
  EXPECT_NEAR(red(v), level * 0x20 + (1 - level) * 0x40, 1.5);
  EXPECT_NEAR(green(v), level * 0x40 + (1 - level) * 0x80, 1.5);
  EXPECT_NEAR(blue(v), level * 0x60 + (1 - level) * 0xC0, 1.5);
}
