// The style pass against values computed by hand on small shapes: areas,
// the 16 x 16 grid rule, Smooth = 0, the layer order, the blurred shadow,
// the bevel's light, gradients, stopping, margins and exact bytes.
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/style/layers.h"
#include "render/style/signed_distance.h"
#include "render/style/style_pass.h"
#include "render/style/text_coverage.h"
#include "style_fixture.h"

namespace {

using namespace render::style;
using namespace fixture;

TEST(StylePass, DiscCoverageSumsToItsAreaAndAStrokeToItsRing) {
  const auto cov = fixture::coverage_of(fixture::disc(60.3, 59.7, 50), 121, 121, 4);
  style_inputs in = fixture::plain_inputs(cov);
  in.style.stroke_width[0] = 6;
  in.style.stroke_color[0] = 0x0000FF;  // red: the red channel counts letters and stroke, green the letters
  const style_output out = run(in);
  ASSERT_EQ(out.width, 121);
  double letters = 0, stroke = 0;
  for (std::uint32_t p : out.rgb) letters += green(p) / 255.0, stroke += (red(p) - green(p)) / 255.0;
  EXPECT_NEAR(letters, pi * 50 * 50, pi * 50 * 50 * 0.003);
  EXPECT_NEAR(stroke, pi * (56 * 56 - 50 * 50), pi * (56 * 56 - 50 * 50) * 0.005);
}

// White letters, a red stroke 3 wide, on black: the layered result at delta.
int layered(double delta, int channel) {
  if (delta >= 0) return 255;
  if (delta >= -3) return channel == 0 ? 255 : 0;
  return 0;
}

// The average of the layered result over the pixel's area, to a 256 x 256
// grid, from the shape's exact distance. (A 16 x 16 grid is itself up to 8
// levels from the area where an edge runs along its rows or diagonals, as
// 16 of its points cross the edge at once.)
void area_average(const fixture::shape& s, int x, int y, double ref[2]) {
  const double centre = s(x + 0.5, y + 0.5);
  if (std::fabs(centre) > 0.75 && std::fabs(centre + 3) > 0.75) {
    ref[0] = layered(centre, 0), ref[1] = layered(centre, 1);
    return;
  }
  ref[0] = ref[1] = 0;
  for (int b = 0; b < 256; ++b)
    for (int a = 0; a < 256; ++a) {
      const double d = s(x + (a + 0.5) / 256, y + (b + 0.5) / 256);
      ref[0] += layered(d, 0), ref[1] += layered(d, 1);
    }
  ref[0] /= 256 * 256, ref[1] /= 256 * 256;
}

TEST(StylePass, EachPixelWithinOneLevelOfItsAreaAverage) {
  struct shape_case {
    const char* name;
    fixture::shape s;
    int scale;
    int tolerance;
  };
  // The pass takes delta as planar across a pixel: a level at most where the
  // outline's radius is 40 pixels or more. On a tighter curve the arc
  // bulges from its chord by L^3 / 12 R of a pixel's area (L the chord):
  // up to 1.5 levels at a radius of 25.
  const shape_case cases[] = {
      {"disc", fixture::disc(60.37, 59.81, 50), 8, 1},
      {"bar", fixture::bar(30.3, 49.85), 4, 1},
      {"thin ring", fixture::ring(60.6, 60.2, 40, 43.5), 8, 1},
      {"small disc", fixture::disc(60.37, 59.81, 25), 8, 2},
  };
  for (const shape_case& sc : cases) {
    SCOPED_TRACE(sc.name);
    const auto cov = fixture::coverage_of(sc.s, 120, 120, sc.scale);
    style_inputs in = fixture::plain_inputs(cov);
    in.style.stroke_width[0] = 3;
    in.style.stroke_color[0] = 0x0000FF;
    const style_output out = run(in);
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 10; x < 110; ++x) {  // the bar's ends lie at the raster's sides
        const std::uint32_t v = at(out, x, y);
        double ref[2];
        area_average(sc.s, x, y, ref);
        for (int ch = 0; ch < 2; ++ch) {
          const int e = std::abs((ch == 0 ? red(v) : green(v)) - int(std::lround(ref[ch])));
          if (e > worst) worst = e, worst_x = x, worst_y = y;
        }
      }
    EXPECT_LE(worst, sc.tolerance) << "at " << worst_x << "," << worst_y;
  }
}

TEST(StylePass, SmoothZeroDecidesEachBoundaryAtThePixelCentre) {
  const auto cov = fixture::coverage_of(fixture::disc(30.4, 29.6, 15), 60, 60, 4);
  style_inputs in = fixture::plain_inputs(cov);
  in.style.smooth = 0;
  in.style.stroke_width[0] = 3;
  in.style.stroke_color[0] = 0x0000FF;
  const style_output out = run(in);
  signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(cov, 8, p));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const double d = field.at(x, y).delta;
      const std::uint32_t v = at(out, x, y);
      ASSERT_EQ(red(v), layered(d, 0)) << x << "," << y;
      ASSERT_EQ(green(v), layered(d, 1)) << x << "," << y;
      ASSERT_EQ(alpha(at(out, x, y, false)), d >= -3 ? 255 : 0);
    }
}

// A long bar from row 20 to row 40 of a 100 x 70 strip, at scale 2.
struct bar_scene {
  coverage_raster cov = fixture::coverage_of(fixture::bar(20, 40), 100, 70, 2);
  style_inputs in = fixture::plain_inputs(cov);
};

TEST(StylePass, LayersStackBackgroundShadowGlowStrokesFillInnerGlow) {
  bar_scene s;
  style_inputs& in = s.in;
  in.background_color = 0x100000;  // blue 16
  in.inside.color = 0x102030;
  in.style.stroke_width[0] = 2, in.style.stroke_color[0] = 0x0000C0;  // red 192
  in.style.stroke_width[1] = 3, in.style.stroke_color[1] = 0x00C000;  // green 192
  in.style.outer_glow_size = 6, in.style.outer_glow_spread = 100;     // all 6 at full opacity
  in.style.outer_glow_color = 0xFFFFFF, in.style.outer_glow_opacity = 50;
  in.style.inner_glow_size = 4, in.style.inner_glow_spread = 50, in.style.inner_glow_opacity = 100;
  in.style.inner_glow_color = 0x808080;
  in.style.outer_glow_technique = in.style.inner_glow_technique = settings::glow_technique::precise;
  in.shadowing = true, in.shadow_color = 0x404040;
  in.shadow_x = 1, in.shadow_y = 1, in.style.shadow_dx = -1, in.style.shadow_dy = 14;  // straight down by 15
  const style_output out = run(in);
  const int x = 50;
  // Row 21 (delta 1.5): the inner glow at full opacity over the fill.
  EXPECT_EQ(at(out, x, 21) & 0xFFFFFF, 0x808080u);
  // Row 30 (delta 10): the inside fill, 0x00BBGGRR 0x102030 -> RGB 30 20 10.
  EXPECT_EQ(at(out, x, 30) & 0xFFFFFF, 0x302010u);
  // Row 40 (delta -0.5): stroke 1; row 43 (delta -3.5): stroke 2.
  EXPECT_EQ(at(out, x, 40) & 0xFFFFFF, 0xC00000u);
  EXPECT_EQ(at(out, x, 43) & 0xFFFFFF, 0x00C000u);
  // Row 12 (delta -7.5 above the bar): the glow, half white, over the
  // background: 255 / 2 and, for blue, (255 + 16) / 2 = 135.5.
  EXPECT_EQ(at(out, x, 12) & 0xFFFFFF, 0x808088u);
  // The shadow is the bar with its strokes (rows 15 to 45) moved down 15:
  // rows 30 to 60. Row 48 (delta -8.5): the glow's half over the shadow,
  // (255 + 64) / 2 = 159.5.
  EXPECT_EQ(at(out, x, 48) & 0xFFFFFF, 0xA0A0A0u);
  // Row 55: the shadow alone; row 65: the background.
  EXPECT_EQ(at(out, x, 55) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(at(out, x, 65) & 0xFFFFFF, 0x000010u);
  // As straight alpha: the glow alone is half opaque white, the background
  // transparent, the shadow opaque.
  EXPECT_EQ(at(out, x, 12, false), 0x80FFFFFFu);
  EXPECT_EQ(at(out, x, 65, false), 0u);
  EXPECT_EQ(at(out, x, 55, false), 0xFF404040u);
}

TEST(StylePass, BlurredShadowIsTheGaussianOfTheCoverage) {
  bar_scene s;
  style_inputs& in = s.in;
  in.shadowing = true, in.shadow_color = 0xFFFFFF;
  in.inside.color = in.outside.color = 0;  // the letters black, so only the shadow shows
  in.style.shadow_blur = 8;                // sigma 4
  in.style.shadow_opacity = 80;
  in.shadow_x = 1, in.shadow_y = 1, in.style.shadow_dx = -1, in.style.shadow_dy = 5;  // down by 6
  const style_output out = run(in);
  // Below the bar, the shadow's opacity is the bar, rows 26..46 after the
  // offset, blurred: 0.8 * (Phi((46 - y) / 4) - Phi((26 - y) / 4)) at the
  // pixel centre y (the sampled Gaussian of a box equals it to ~1e-3).
  const auto phi = [](double t) { return 0.5 * std::erfc(-t / std::sqrt(2.0)); };
  for (int y = 41; y < 66; ++y) {
    const double c = y + 0.5;
    const double expected = 0.8 * (phi((46 - c) / 4) - phi((26 - c) / 4));
    EXPECT_NEAR(alpha(at(out, 50, y, false)) / 255.0, expected, 0.006) << y;
  }
}

// Grey letters with an inner chisel bevel 6 wide: the mean of the red channel
// over the slope's pixels in the 45-degree sector around the given angle
// (y up) from the disc's centre.
double slope_level(const style_output& out, double cx, double cy, double r, int degrees, double d0 = 1,
                   double d1 = 5) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const double dx = x + 0.5 - cx, dy = cy - (y + 0.5);
      const double d = r - std::hypot(dx, dy);
      if (d < d0 || d > d1) continue;
      double a = std::atan2(dy, dx) * 180 / pi - degrees;
      a = std::remainder(a, 360.0);
      if (std::fabs(a) > 22.5) continue;
      sum += red(at(out, x, y)), ++n;
    }
  return sum / n;
}

TEST(StylePass, BevelLightFromUpperLeftLightsThoseSlopesAndShadesTheOthers) {
  const auto cov = fixture::coverage_of(fixture::disc(40.3, 39.6, 30), 80, 80, 4);
  for (int angle : {135, -45}) {
    SCOPED_TRACE(angle);
    style_inputs in = fixture::plain_inputs(cov);
    in.inside.color = in.outside.color = 0x808080;
    in.style.bevel_style = settings::bevel_style::inner, in.style.bevel_technique = settings::bevel_technique::chisel_hard, in.style.bevel_size = 6;
    in.style.light_angle = angle;
    const style_output out = run(in);
    const double plateau = red(at(out, 40, 39));
    EXPECT_EQ(plateau, 128);  // flat: shaded 1/2, unchanged
    const double lit = slope_level(out, 40.3, 39.6, 30, angle);
    const double away = slope_level(out, 40.3, 39.6, 30, angle + 180);
    EXPECT_GT(lit, plateau + 20);
    EXPECT_LT(away, plateau - 20);
  }
}

TEST(StylePass, BevelStylesRaiseAndSinkTheirSlopes) {
  // Grey letters in a grey stroke 8 wide, light from the upper left. Each
  // style's slope, inside (delta 1..3) and outside (delta -3..-1): +1 lit
  // on the upper left (rising inward), -1 shaded there, 0 flat.
  using settings::bevel_style, settings::bevel_technique;
  struct style_case {
    bevel_style style;
    bevel_technique technique;
    int inner, outer;
  };
  const style_case cases[] = {
      {bevel_style::inner, bevel_technique::smooth, +1, 0},          // 0..6 inside
      {bevel_style::outer, bevel_technique::chisel_hard, 0, +1},     // -6..0, over the stroke
      {bevel_style::emboss, bevel_technique::chisel_soft, +1, +1},   // -3..3
      {bevel_style::pillow_emboss, bevel_technique::smooth, +1, -1}, // the outer half sunk
  };
  const auto cov = fixture::coverage_of(fixture::disc(40.3, 39.6, 25), 80, 80, 4);
  for (const style_case& sc : cases) {
    SCOPED_TRACE(int(sc.style));
    style_inputs in = fixture::plain_inputs(cov);
    in.inside.color = in.outside.color = 0x808080;
    in.style.stroke_width[0] = 8, in.style.stroke_color[0] = 0x808080;
    in.style.bevel_style = sc.style, in.style.bevel_technique = sc.technique, in.style.bevel_size = 6;
    in.style.light_angle = 135;
    const style_output out = run(in);
    const auto sign_of = [](double level) { return level > 133 ? 1 : level < 123 ? -1 : 0; };
    EXPECT_EQ(sign_of(slope_level(out, 40.3, 39.6, 25, 135, 1, 2.5)), sc.inner);
    EXPECT_EQ(sign_of(slope_level(out, 40.3, 39.6, 25, 135, -2.5, -1)), sc.outer);
    EXPECT_EQ(sign_of(slope_level(out, 40.3, 39.6, 25, -45, 1, 2.5)), -sc.inner);
  }
}

TEST(StylePass, BevelShadeFollowsTheLightingFormula) {
  // A bar's lower slope faces down; light from straight below (-90) at
  // altitude 45, chisel hard, depth 100: slope 1 along +y image, so the
  // normal is (0, -1, 1) / sqrt 2 with y up... facing down: N = (0, -1, 1) / sqrt 2,
  // L = (0, -cos 45, sin 45): N.L = 1 and sin E = 0.707, so the shade is
  // 1/2 + (1 - 0.7071) / (1 - 0.7071) / 2 = 1: screened by 1 * 75% towards white.
  bar_scene s;
  s.in.inside.color = s.in.outside.color = 0x404040;  // 64
  s.in.style.bevel_style = settings::bevel_style::inner, s.in.style.bevel_technique = settings::bevel_technique::chisel_hard, s.in.style.bevel_size = 6;
  s.in.style.light_angle = -90, s.in.style.light_altitude = 45;
  const style_output out = run(s.in);
  // Row 37 (delta 2.5) on the lower slope: 64 + 0.75 (255 - 64) = 207.25.
  EXPECT_EQ(red(at(out, 50, 37)), 207);
  // Row 22 (delta 2.5) on the upper slope: N = (0, 1, 1) / sqrt 2, N.L = 0,
  // shade 0: multiplied by 75% towards black: 64 * 0.25 = 16.
  EXPECT_EQ(red(at(out, 50, 22)), 16);
  EXPECT_EQ(red(at(out, 50, 30)), 64);  // the plateau
}

TEST(StylePass, OuterBevelEmbossAndPillowLightTheBackgroundWithoutAStroke) {
  // The bar of BevelShadeFollowsTheLightingFormula, no stroke, light from
  // straight below at altitude 45, chisel hard, size 6, on a transparent
  // background. Outside the bar the slopes rise towards it as inside: below
  // the bar they face down (shade 1), above it up (shade 0), and a pillow's
  // outer half falls, the other way round. The bare background takes the
  // highlight (white) or the shade colour (black) at 75 %: alpha 191.
  struct bevel_case {
    settings::bevel_style style;
    std::uint32_t below, above;  // rows 41 and 18, delta -1.5
  };
  const bevel_case cases[] = {
      {settings::bevel_style::outer, 0xBFFFFFFFu, 0xBF000000u},   // -6..0
      {settings::bevel_style::emboss, 0xBFFFFFFFu, 0xBF000000u},  // -3..3
      {settings::bevel_style::pillow_emboss, 0xBF000000u, 0xBFFFFFFFu},
  };
  for (const bevel_case& c : cases) {
    SCOPED_TRACE(int(c.style));
    bar_scene s;
    s.in.inside.color = s.in.outside.color = 0x404040;
    s.in.style.bevel_style = c.style, s.in.style.bevel_technique = settings::bevel_technique::chisel_hard;
    s.in.style.bevel_size = 6, s.in.style.light_angle = -90, s.in.style.light_altitude = 45;
    const style_output out = run(s.in);
    EXPECT_EQ(at(out, 50, 41, false), c.below);
    EXPECT_EQ(at(out, 50, 18, false), c.above);
    // Over the black background of the opaque picture: 191 white, or black.
    EXPECT_EQ(at(out, 50, 41) & 0xFFFFFF, c.below == 0xBFFFFFFFu ? 0xBFBFBFu : 0u);
    // Beyond the band, the background alone.
    EXPECT_EQ(at(out, 50, 50, false), 0u);
  }
}

TEST(StylePass, OutsideTransitionInsideFillsAndTheGradient) {
  bar_scene s;
  s.in.outside.color = 0x000000;
  s.in.inside.color = 0x0000C8;  // red 200
  s.in.outside_width = 2, s.in.transition_width = 4;
  style_output out = run(s.in);
  EXPECT_EQ(red(at(out, 50, 21)), 0);    // delta 1.5: outside fill
  EXPECT_EQ(red(at(out, 50, 24)), 125);  // delta 4.5: (4.5 - 2) / 4 of 200
  EXPECT_EQ(red(at(out, 50, 30)), 200);  // inside
  s.in.style.inside_gradient = 1;
  s.in.outside_width = s.in.transition_width = 0;
  s.in.style.inside_gradient_color_1 = 0x0000FF, s.in.style.inside_gradient_color_2 = 0xFF0000;
  out = run(s.in);
  // Angle 90: colour 1 (red) at the top of the letters' box, row 20, colour
  // 2 (blue) at its bottom, row 40; pixel centres at t = (y + 0.5 - 20) / 20.
  // Row 20: t = 0.025: red 255 * 0.975 = 248.6, blue 6.4.
  EXPECT_EQ(at(out, 50, 20) & 0xFFFFFF, 0xF90006u);
  // Row 30: t = 0.525: red 121.1, blue 133.9.
  EXPECT_EQ(at(out, 50, 30) & 0xFFFFFF, 0x790086u);
  EXPECT_EQ(at(out, 50, 39) & 0xFFFFFF, 0x0600F9u);
  // Angle 0: colour 1 at the right.
  s.in.style.inside_gradient_angle = 0;
  out = run(s.in);
  EXPECT_GT(red(at(out, 90, 30)), 200);
  EXPECT_LT(red(at(out, 10, 30)), 55);
}

TEST(StylePass, SharpMaskAtScaleOneKeepsItsPixels) {
  // A 20 x 12 block on whole pixels: its outline runs along pixel edges, so
  // every pixel is wholly in or out, and a 2-pixel stroke covers whole
  // pixels along the sides (the corners round off).
  platform::canvas mask(40, 30, platform::colors::silver);
  for (int y = 9; y < 21; ++y)
    for (int x = 10; x < 30; ++x) mask.set_pixel(x, y, platform::colors::black);
  const coverage_raster cov = coverage_from_canvas(mask);
  style_inputs in = fixture::plain_inputs(cov);
  in.style.stroke_width[0] = 2, in.style.stroke_color[0] = 0x0000FF;
  const style_output out = run(in);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool block = x >= 10 && x < 30 && y >= 9 && y < 21;
      const bool side = (x >= 10 && x < 30 && y >= 7 && y < 23) || (y >= 9 && y < 21 && x >= 8 && x < 32);
      const std::uint32_t v = at(out, x, y) & 0xFFFFFF;
      if (block)
        EXPECT_EQ(v, 0xFFFFFFu) << x << "," << y;
      else if (side)
        EXPECT_EQ(v, 0xFF0000u) << x << "," << y;
      else if (x < 7 || x > 32 || y < 6 || y > 23)
        EXPECT_EQ(v, 0u) << x << "," << y;
    }
  // The pixel diagonal to the block's corner (10, 9): its farthest point is
  // 1.41 from the corner, within the stroke's round end: wholly red.
  EXPECT_EQ(at(out, 9, 8) & 0xFFFFFF, 0xFF0000u);
  // (8, 7): centre 2.12 out, the stroke's arc of radius 2 round (10, 9)
  // crosses it: part red.
  EXPECT_GT(red(at(out, 8, 7)), 40);
  EXPECT_LT(red(at(out, 8, 7)), 215);
}

// The rows find a zone's end by bounds on the float deltas: a float lies
// within them exactly where the table puts it in the zone, next to each
// bound and all along the table, for the layers of a few styles.
TEST(StylePass, ZonesAsFloatBoundsAgreeWithTheTable) {
  const coverage_raster none;
  style_inputs plain = fixture::plain_inputs(none), stroked = plain, every = plain;
  stroked.style.stroke_width[0] = 3, stroked.shadowing = true, stroked.outside_width = 2, stroked.transition_width = 5;
  settings::style_params& p = every.style;
  p.stroke_width[0] = 2, p.stroke_width[1] = 3, p.outer_glow_size = 12, p.inner_glow_size = 5, p.bevel_style = settings::bevel_style::inner;
  every.shadowing = true;
  const float inf = std::numeric_limits<float>::infinity();
  for (const style_inputs* in : {&plain, &stroked, &every}) {
    const layers lay(*in);
    const field_reach reach = lay.field_reach_needed();
    int zones = 0;
    for (int z = 1; z < layers::max_zones; ++z) {
      const auto [lo, hi] = lay.zone_floats(std::uint8_t(z));
      zones += lo < hi;
      const auto agrees = [&](float d) { return lay.in_zone(d, std::uint8_t(z)) == (d >= lo && d < hi); };
      for (const float edge : {lo, hi}) {
        float d = edge;
        for (int k = 0; k < 16; ++k) d = std::nextafter(d, -inf);
        for (int k = 0; k < 32; ++k, d = std::nextafter(d, inf)) ASSERT_TRUE(agrees(d)) << z << " at " << d;
      }
      for (double d = -reach.outside - 3; d <= reach.inside + 3; d += 1.0 / 1024)
        ASSERT_TRUE(agrees(float(d))) << z << " at " << d;
    }
    EXPECT_GE(zones, 2);  // the background and the letters at least
  }
}

TEST(StylePass, SameBytesTwiceWithEveryEffect) {
  const auto cov = fixture::coverage_of(fixture::ring(50.2, 40.7, 15, 26), 110, 90, 4);
  style_inputs in = fixture::plain_inputs(cov);
  settings::style_params& p = in.style;
  p.stroke_width[0] = 2, p.stroke_width[1] = 3, p.stroke_color[1] = 0x3344FF;
  p.outer_glow_size = 12, p.inner_glow_size = 5, p.shadow_blur = 8, p.bevel_style = settings::bevel_style::pillow_emboss, p.bevel_size = 6;
  p.bevel_soften = 3, p.inside_gradient = 1;
  in.shadowing = true, in.shadow_x = 4, in.shadow_y = 4;
  const style_output a = run(in), b = run(in);
  EXPECT_EQ(a.argb, b.argb);
  EXPECT_EQ(a.rgb, b.rgb);
}

TEST(StylePass, StopsAtTheRowProgressRefusesAndReportsBounds) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    bar_scene s;
    s.in.style.stroke_width[0] = 3;
    s.in.threads = threads;  // progress is served as often, and rows stop at the same one
    style_output out;
    fixture::counting_progress all;
    const style_result done = style_pass(s.in, all, out);
    EXPECT_EQ(done.status, style_status::completed);
    EXPECT_GE(all.served, 3 * 70);  // the field's tracing and sides, and the output, at least
    // The output rows come last, one serve each: refusing the 46th from the
    // end stops the pass before row 25.
    fixture::counting_progress stop_early(all.served - 45);
    const style_result r = style_pass(s.in, stop_early, out);
    EXPECT_EQ(r.status, style_status::stopped);
    EXPECT_EQ(alpha(at(out, 50, 24, false)), 255);  // drawn
    EXPECT_EQ(alpha(at(out, 50, 30, false)), 0);    // not reached
    EXPECT_EQ(at(out, 50, 30), 0xFF000000u);         // the background, in the opaque picture
    // Stopping anywhere before ends as stopped.
    for (int allowed : {0, 5, 100, 150}) {
      fixture::counting_progress stop(allowed);
      EXPECT_EQ(style_pass(s.in, stop, out).status, style_status::stopped) << allowed;
      EXPECT_EQ(at(out, 50, 30), 0xFF000000u) << allowed;  // the background where nothing was painted
    }
    // Rows 17..42: the bar (20..40) and its stroke, 3 each side.
    EXPECT_EQ(done.bounds.top(), 17);
    EXPECT_EQ(done.bounds.bottom(), 42);
  }
}

// The text's way in, polygons that overlap: stopped wherever progress
// refuses, while the sides are cut and sorted, the winding numbers found or
// the rows searched and drawn.
TEST(StylePass, PolygonsStopWhereverProgressRefuses) {
  letter_outline o;
  o.width = 90, o.height = 60;
  o.contours = {{{10, 10}, {60, 10}, {60, 50}, {10, 50}}, {{40, 20}, {80, 20}, {80, 40}, {40, 40}}};
  style_inputs in;
  in.outline = &o;
  in.style.smooth = 1;
  in.style.stroke_width[0] = 2;
  style_output out;
  fixture::counting_progress all;
  ASSERT_EQ(style_pass(in, all, out).status, style_status::completed);
  EXPECT_GE(all.served, 3 * 60);  // the winding numbers, the search and the output, a row each at least
  for (int allowed : {0, 1, 30, 70, 130, all.served - 1}) {
    fixture::counting_progress stop(allowed);
    EXPECT_EQ(style_pass(in, stop, out).status, style_status::stopped) << allowed;
  }
}

// The rows a window may show while the pass runs: told in order, each
// already as the finished picture has it, the last one the picture's end.
TEST(StylePass, TellsTheRowsThatAreFinal) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    bar_scene s;
    s.in.style.stroke_width[0] = 3;
    s.in.threads = threads;
    fixture::counting_progress all;
    style_output final_out;
    style_pass(s.in, all, final_out);

    style_output out;
    std::vector<int> told;
    bool rows_final = true;
    out.rows_done = [&](int end) {
      told.push_back(end);
      for (int y = 0; y < end; ++y)
        for (int x = 0; x < out.width; ++x) rows_final = rows_final && at(out, x, y) == at(final_out, x, y);
    };
    fixture::counting_progress p;
    ASSERT_EQ(style_pass(s.in, p, out).status, style_status::completed);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), out.height);
    EXPECT_TRUE(rows_final);
    EXPECT_GT(told.size(), 1u);  // shown as they come, not only at the end
  }
}

TEST(StylePass, MarginsAreTheSumOfTheReaches) {
  settings::style_params p;
  EXPECT_EQ(margins_needed(p, false, 1, 1).left, 1);  // the smooth edge
  p.stroke_width[0] = 3, p.stroke_width[2] = 4, p.outer_glow_size = 10;
  const style_margins glow = margins_needed(p, false, 1, 1);
  EXPECT_EQ(glow.left, 18);
  EXPECT_EQ(glow.bottom, 18);
  // A shadow 20 down and 30 left, blurred by 12 (sigma 6, cut at 18).
  p.shadow_blur = 12, p.shadow_dx = -35, p.shadow_dy = 15;
  const style_margins sh = margins_needed(p, true, 5, 5);
  EXPECT_EQ(sh.left, 7 + 18 + 1 + 30);
  EXPECT_EQ(sh.right, 18);
  EXPECT_EQ(sh.top, 18);
  EXPECT_EQ(sh.bottom, 7 + 18 + 1 + 20);
}

}  // namespace

// A mask drawn finer than the output (--mask-scale K): each pixel's coverage
// is the mean of its K x K mask pixels, within 2 levels, whether the mask's
// own edge is smooth or a staircase of whole sub-pixels, on a curve and at
// a square's corners.
TEST(StylePass, FineMaskPixelIsTheMeanOfItsSubPixels) {
  const fixture::shape disc = fixture::disc(30.37, 29.81, 22.3);
  const fixture::shape square = [](double x, double y) { return std::min({x - 8.3, 47.6 - x, y - 12.7, 41.2 - y}); };
  struct mask_case {
    const char* name;
    const fixture::shape& s;
    int scale;
    bool sharp;
  };
  const mask_case cases[] = {{"disc, 16x, smooth", disc, 16, false},  {"disc, 16x, sharp", disc, 16, true},
                             {"disc, 4x, sharp", disc, 4, true},      {"square, 2x, smooth", square, 2, false},
                             {"square, 3x, sharp", square, 3, true}, {"disc, 1x, smooth", disc, 1, false}};
  for (const mask_case& mc : cases) {
    SCOPED_TRACE(mc.name);
    const int n = 60, k = mc.scale;
    auto cov = fixture::coverage_of(mc.s, n, n, k);
    if (mc.sharp)
      for (std::uint8_t& v : cov.pixels) v = v > 127 ? 255 : 0;
    const style_output out = run(fixture::plain_inputs(cov));
    int worst = 0, worst_x = 0, worst_y = 0, edge = 0, off = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        long sum = 0;
        for (int j = 0; j < k; ++j)
          for (int i = 0; i < k; ++i) sum += cov.at(x * k + i, y * k + j);
        const double mean = double(sum) / (k * k);
        edge += mean > 0 && mean < 255;
        const int e = std::abs(green(at(out, x, y)) - int(std::lround(mean)));
        off += e > 2;
        if (e > worst) worst = e, worst_x = x, worst_y = y;
      }
    EXPECT_LE(worst, 2) << "at " << worst_x << "," << worst_y << "; " << off << " of " << edge
                        << " edge pixels off by more than 2";
  }
}

// A chiselled bevel's mitres: where the medial axis crosses a pixel, the
// pixel is the mean of the two faces' light over their shares of it. Each
// pixel of a square (mitres at 45 degrees) and of a triangle (at other
// angles) against a 16 x 16 grid of the layers at the shape's exact delta
// and gradient (the nearest side's inward normal), within 5 levels (the
// pass takes a pixel where a mitre meets the chisel's inner edge at 8 x 8
// points; without the second face, up to 49 and 63 levels off).
TEST(StylePass, ChiselledMitresAreTheMeanOfTheirTwoFaces) {
  struct side {
    double nx, ny, c;  // inside where nx x + ny y + c >= 0, (nx, ny) unit
  };
  const auto through = [](double x0, double y0, double x1, double y1) {
    const double len = std::hypot(x1 - x0, y1 - y0), nx = (y1 - y0) / len, ny = -(x1 - x0) / len;
    return side{nx, ny, -(nx * x0 + ny * y0)};
  };
  struct polygon_case {
    const char* name;
    std::vector<side> sides;  // convex, each side with the inside on its left (y down)
  };
  const polygon_case cases[] = {
      {"square", {through(8.3, 7.7, 8.3, 41.4), through(8.3, 41.4, 42.1, 41.4), through(42.1, 41.4, 42.1, 7.7),
                  through(42.1, 7.7, 8.3, 7.7)}},
      {"triangle", {through(6.4, 8.2, 12.7, 43.1), through(12.7, 43.1, 44.6, 30.5), through(44.6, 30.5, 6.4, 8.2)}},
  };
  for (const polygon_case& pc : cases) {
    SCOPED_TRACE(pc.name);
    // The convex polygon's delta inside (the nearest side's distance) and
    // which side that is.
    const auto nearest = [&](double x, double y, int& which) {
      double d = 1e9;
      for (int k = 0; k < int(pc.sides.size()); ++k) {
        const double e = pc.sides[k].nx * x + pc.sides[k].ny * y + pc.sides[k].c;
        if (e < d) d = e, which = k;
      }
      return d;
    };
    const fixture::shape s = [&](double x, double y) {
      int k;
      return nearest(x, y, k);
    };
    const auto cov = fixture::coverage_of(s, 50, 50, 4);
    style_inputs in = fixture::plain_inputs(cov);
    in.inside.color = in.outside.color = 0x808080;
    in.style.bevel_style = settings::bevel_style::inner, in.style.bevel_technique = settings::bevel_technique::chisel_hard;
    in.style.bevel_size = 7, in.style.light_angle = 120;
    const style_output out = run(in);
    const layers lay(in);
    int worst = 0, worst_x = 0, worst_y = 0, mitres = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        int first = -1;
        bool two = false;
        double sum = 0;
        for (int b = 0; b < 16; ++b)
          for (int a = 0; a < 16; ++a) {
            const double px = x + (a + 0.5) / 16, py = y + (b + 0.5) / 16;
            int k = 0;
            const double d = nearest(px, py, k);
            if (d < 1.5) continue;  // the edge's own integration is tested elsewhere
            two = two || (first >= 0 && k != first);
            first = first < 0 ? k : first;
            pixel_context c;
            c.inside = c.outside = rgba::opaque(0x808080);
            c.nx = pc.sides[k].nx, c.ny = pc.sides[k].ny;
            sum += lay.at(d, c).r;
          }
        int k;
        if (nearest(x + 0.5, y + 0.5, k) < 2.3) continue;  // the pixel reaches the edge: skipped above
        mitres += two;
        const int e = std::abs(red(at(out, x, y)) - int(std::lround(sum / 256)));
        if (e > worst) worst = e, worst_x = x, worst_y = y;
      }
    EXPECT_GT(mitres, 10);
    EXPECT_LE(worst, 5) << "at " << worst_x << "," << worst_y;
  }
}
