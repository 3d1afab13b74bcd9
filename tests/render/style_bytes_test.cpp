// The style pass's bytes, held by digests of a few styled renders that
// together take every effect and both edge modes, on several thread counts.
// A change that speeds the pass up must leave these digests alone; one that
// means to change them records them again with scripts/record_digests.sh,
// which prints what changed in each picture for the commit message.
//
// The shapes' coverage is counted on a 16 x 16 grid per raster pixel with
// exact arithmetic (squared distances of grid points on sixteenths), so the
// rasters themselves are the same bytes everywhere.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "render/progress.h"
#include "render/style/kernels.h"
#include "digest_pictures.h"
#include "render/style/style_pass.h"

namespace {

using namespace render::style;

// Whether the point (x, y), in output pixels, is inside.
using inside_test = std::function<bool(double x, double y)>;

coverage_raster raster_of(const inside_test& inside, int width, int height, int scale) {
  coverage_raster c;
  c.width = width * scale, c.height = height * scale, c.scale = scale;
  c.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
  for (int j = 0; j < c.height; ++j)
    for (int i = 0; i < c.width; ++i) {
      int n = 0;
      for (int b = 0; b < 16; ++b)
        for (int a = 0; a < 16; ++a) n += inside((i + (a + 0.5) / 16) / scale, (j + (b + 0.5) / 16) / scale);
      c.pixels[std::size_t(j) * std::size_t(c.width) + std::size_t(i)] = std::uint8_t((n * 255 + 128) / 256);
    }
  return c;
}

inside_test ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d2 >= r0 * r0 && d2 <= r1 * r1;
  };
}

// An F of bars with square corners, and a disc beside it: straight runs,
// inner and outer corners and a curve.
inside_test f_and_disc(double cx, double cy, double r) {
  return [=](double x, double y) {
    const bool stem = x >= 6.25 && x < 12.5 && y >= 5.5 && y < 40.75;
    const bool top = x >= 6.25 && x < 30.5 && y >= 5.5 && y < 11;
    const bool mid = x >= 6.25 && x < 24 && y >= 20.25 && y < 25.5;
    return stem || top || mid || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

struct scene {
  const char* name;
  const char* file;  // its picture's, in tests/render/style_bytes/
  std::function<coverage_raster()> raster;
  std::function<void(style_inputs&)> set;
  std::uint64_t expected;
};

// A swatch of stripes, 5 x 3, so that a swapped axis or a tile's anchor shows.
const platform::canvas& stripes() {
  static const platform::canvas c = [] {
    platform::canvas s(5, 3, 0x3060C0);
    for (int x = 0; x < 5; ++x) s.set_pixel(x, 1, 0x10E040);
    s.set_pixel(4, 2, 0xFFFFFF);
    return s;
  }();
  return c;
}

// A swatch of one colour, which a fill reads without looking.
const platform::canvas& one_color() {
  static const platform::canvas c(4, 4, 0x2080F0);
  return c;
}

// The kernels built for any processor while it lives, as a machine without
// AVX2 runs them.
struct plain_kernels {
  plain_kernels() { use_plain_kernels(true); }
  ~plain_kernels() { use_plain_kernels(false); }
};

// The pass over in on 1, 2, 3 and 8 threads, and with the kernels built for
// any processor, each picture's digest the one expected (when it is not, the
// new picture, its difference from the recorded one and a summary are
// written where the failure says: digest_pictures.h); the opaque picture
// alone, as the window asks for it, the same with the same bounds.
void expect_digest_on_any_thread_count(style_inputs in, const char* file, std::uint64_t expected) {
  {
    const plain_kernels plain;
    style_output out;
    render::no_progress p;
    ASSERT_EQ(style_pass(in, p, out).status, style_status::completed);
    const std::string wrong = digest_pictures::check(file, out, expected);
    EXPECT_TRUE(wrong.empty()) << "the kernels built for any processor: " << wrong;
  }
  for (int threads : {1, 2, 3, 8}) {
    in.threads = threads;
    style_output out;
    render::no_progress p;
    ASSERT_EQ(style_pass(in, p, out).status, style_status::completed);
    const std::string wrong = digest_pictures::check(file, out, expected);
    EXPECT_TRUE(wrong.empty()) << threads << " threads: " << wrong;
    style_output opaque;
    opaque.want_argb = false;
    const style_result alone = style_pass(in, p, opaque);
    EXPECT_EQ(opaque.rgb, out.rgb) << threads << " threads";
    EXPECT_EQ(alone.bounds, style_pass(in, p, out).bounds) << threads << " threads";
  }
}

TEST(StyleBytes, StyledRendersKeepTheirDigestsOnAnyThreadCount) {
  const scene scenes[] = {
      {"ring, every effect, pillow emboss softened",
       "ring_every_effect",
       [] { return raster_of(ring(50.2, 40.7, 15, 26), 110, 90, 4); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         p.stroke_width[0] = 2, p.stroke_width[1] = 3, p.stroke_color[1] = 0x3344FF;
         p.outer_glow_size = 12, p.inner_glow_size = 5, p.shadow_blur = 8, p.bevel_style = settings::bevel_style::pillow_emboss, p.bevel_size = 6;
         p.bevel_soften = 3, p.inside_gradient = 1;
         p.outer_glow_technique = p.inner_glow_technique = settings::glow_technique::precise;
         in.shadowing = true, in.shadow_x = 4, in.shadow_y = 4;
       },
       0xbe2210d1298af74full},
      {"ring, softer glows over a blurred shadow, two strokes",
       "ring_softer_glows",
       [] { return raster_of(ring(50.2, 40.7, 15, 26), 110, 90, 4); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         p.stroke_width[0] = 2, p.stroke_width[1] = 3, p.stroke_color[1] = 0x3344FF;
         p.outer_glow_size = 14, p.outer_glow_spread = 20, p.outer_glow_color = 0x40FFFF;
         p.inner_glow_size = 6, p.inner_glow_spread = 10, p.inner_glow_color = 0x2020FF;
         p.shadow_blur = 8;
         in.shadowing = true, in.shadow_x = 4, in.shadow_y = 4;
       },
       0x3e0284301c0ad41bull},
      {"F and disc at scale 1, Smooth 0, chisel-hard inner bevel, ramp shadow",
       "f_disc_scale1_chisel",
       [] { return raster_of(f_and_disc(44.3, 24.6, 9.5), 64, 48, 1); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         p.smooth = 0;
         p.stroke_width[0] = 2, p.stroke_color[0] = 0x00A0FF;
         p.outer_glow_size = 6, p.outer_glow_spread = 50, p.outer_glow_color = 0x40FF40;
         p.outer_glow_technique = settings::glow_technique::precise;
         p.bevel_style = settings::bevel_style::inner, p.bevel_technique = settings::bevel_technique::chisel_hard, p.bevel_size = 4, p.light_angle = 45;
         in.shadowing = true, in.shadow_x = 3, in.shadow_y = 2, in.diffusion_width = 3;
         in.outside_width = 1, in.transition_width = 2, in.outside.color = 0x0000FF;
       },
       0x3c453f49d79f3acfull},
      {"F and disc at scale 3, emboss chisel soft, tiled fills, inner glow",
       "f_disc_scale3_emboss",
       [] { return raster_of(f_and_disc(44.3, 24.6, 9.5), 64, 48, 3); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         p.bevel_style = settings::bevel_style::emboss, p.bevel_technique = settings::bevel_technique::chisel_soft, p.bevel_size = 5, p.light_angle = -150, p.light_altitude = 50;
         p.inner_glow_size = 4, p.inner_glow_spread = 25, p.inner_glow_color = 0x2020FF;
         p.inner_glow_technique = settings::glow_technique::precise;
         p.stroke_width[2] = 3, p.stroke_color[2] = 0xFF00FF;
         in.inside = {0x808080, &stripes(), 5, 3};
         in.outside = {0x00FF00, &stripes(), 4, 2};
         in.anchor_x = 2, in.anchor_y = 1;
         in.outside_width = 2, in.transition_width = 4, in.max_edge_width = 8;
       },
       0x746c44f0e08783e3ull},
      {"F and disc at scale 2, the default title's style: one stroke, a rim, a hard shadow, tiled fills",
       "f_disc_scale2_default_title",
       [] { return raster_of(f_and_disc(44.3, 24.6, 9.5), 64, 48, 2); },
       [](style_inputs& in) {
         in.style.stroke_width[0] = 3, in.style.stroke_color[0] = 0x202020;
         in.inside = {0x808080, &stripes(), 5, 3};
         in.outside = {0x00FF00, &one_color(), 4, 4};
         in.outside_width = 1;
         in.shadowing = true, in.shadow_x = 2, in.shadow_y = 3;
         in.background_color = 0xC0C0C0;
       },
       0x2fdf4bfbd5046df8ull},
      {"disc at scale 8, outer bevel, four strokes, shadow up and left",
       "disc_scale8_outer_bevel",
       [] { return raster_of(ring(30.55, 28.4, 0, 13.3), 64, 60, 8); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         for (int i = 0; i < 4; ++i) p.stroke_width[i] = i + 1, p.stroke_color[i] = 0x101010 * std::int32_t(3 * i + 2);
         p.bevel_style = settings::bevel_style::outer, p.bevel_size = 7, p.bevel_depth = 250, p.shade_color = 0x400000;
         p.shadow_blur = 5, p.shadow_opacity = 60, p.shadow_dx = -9, p.shadow_dy = -6;
         in.shadowing = true;
         in.background_color = 0x30A0A0;
       },
       0x3e749175d2db9cfcull},
      {"ring, every layer style: strokes inside, centred and of the gradient, satin, inner shadow, overlay, contours, "
       "blend modes",
       "ring_every_layer_style",
       [] { return raster_of(ring(50.2, 40.7, 12, 28), 110, 90, 2); },
       [](style_inputs& in) {
         settings::style_params& p = in.style;
         p.stroke_width[0] = 3, p.stroke_position[0] = 2, p.stroke_fill[0] = 1;
         p.stroke_width[1] = 4, p.stroke_position[1] = 1, p.stroke_color[1] = 0x3344FF;
         p.stroke_width[2] = 2, p.stroke_fill[2] = 2;
         p.outer_glow_size = 10, p.outer_glow_contour = 6, p.outer_glow_blend = 2;
         p.inner_glow_size = 4, p.inner_glow_contour = 4, p.inner_glow_blend = 5;
         p.outer_glow_technique = p.inner_glow_technique = settings::glow_technique::precise;
         p.shadow_blur = 6, p.shadow_contour = 3, p.shadow_blend = 1;
         p.inner_shadow_size = 5, p.inner_shadow_choke = 20, p.inner_shadow_dx = 3, p.inner_shadow_dy = -2;
         p.satin_size = 6, p.satin_distance = 5, p.satin_angle = 30, p.satin_color = 0x402010;
         p.bevel_style = settings::bevel_style::inner, p.bevel_size = 5, p.bevel_contour = 5;
         p.highlight_blend = 4, p.shade_blend = 3;
         p.inside_gradient = 1, p.gradient_style = 2, p.gradient_stops = QStringLiteral("0:0xFF,40:0xFF00,100:0xFF0000");
         p.gradient_overlay = 1, p.gradient_overlay_opacity = 40, p.gradient_overlay_blend = 10;
         in.shadowing = true, in.shadow_x = 4, in.shadow_y = 4;
         in.background_color = 0x608040;
       },
       0xbbb4bbaa9744e26eull},
  };
  for (const scene& s : scenes) {
    SCOPED_TRACE(s.name);
    const coverage_raster cov = s.raster();
    style_inputs in;
    in.coverage = &cov;
    in.inside.color = 0x20C0FF, in.outside.color = 0xFFFFFF;
    in.background_color = 0x000000;
    in.style.smooth = 1;
    s.set(in);
    expect_digest_on_any_thread_count(in, s.file, s.expected);
  }
}

// The text's way in: polygons, here with coordinates on sixty-fourths (as
// exact everywhere as the shapes' rasters): a star crossing a box with a
// hole, which takes the outline's cutting where contours overlap.
TEST(StyleBytes, PolygonRendersKeepTheirDigestOnAnyThreadCount) {
  letter_outline o;
  o.width = 96, o.height = 72;
  std::vector<outline_point> star;
  const double px[10] = {48, 55.5, 79.25, 60, 67.75, 48, 28.25, 36, 16.75, 40.5};
  const double py[10] = {6.5, 27, 27.5, 41, 64.25, 51, 64.25, 41, 27.5, 27};
  for (int i = 0; i < 10; ++i) star.push_back({px[i], py[i]});
  o.contours = {star,
                {{60.015625, 36}, {90, 36}, {90, 66.5}, {60.015625, 66.5}},
                {{70.5, 46}, {70.5, 58.25}, {82, 58.25}, {82, 46}}};
  style_inputs in;
  in.outline = &o;
  in.inside.color = 0x20C0FF, in.outside.color = 0xFFFFFF;
  in.background_color = 0x000000;
  settings::style_params& p = in.style;
  p.smooth = 1;
  p.stroke_width[0] = 2, p.stroke_width[1] = 1, p.stroke_color[1] = 0x3344FF;
  p.outer_glow_size = 7, p.inner_glow_size = 3, p.shadow_blur = 4, p.bevel_style = settings::bevel_style::inner, p.bevel_size = 4;
  p.outer_glow_technique = p.inner_glow_technique = settings::glow_technique::precise;
  p.inside_gradient = 1;
  in.shadowing = true, in.shadow_x = 3, in.shadow_y = 3;
  expect_digest_on_any_thread_count(in, "star_box_polygons", 0x5ef0b21411ca656aull);
}

}  // namespace
