// Small shapes for the style pass, with their exact signed distances, and a
// rig that runs the pass on them and reads its pixels.
//
// A shape is its signed distance function in output pixels (positive
// inside). Its coverage raster at scale K is computed from that function
// alone: each raster pixel is the share of its 64 x 64 grid of points inside
// the shape, in 0..255.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "render/progress.h"
#include "render/style/style_pass.h"

namespace fixture {

using shape = std::function<double(double x, double y)>;

inline shape disc(double cx, double cy, double r) {
  return [=](double x, double y) { return r - std::hypot(x - cx, y - cy); };
}
// A ring between radii r0 < r1.
inline shape ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    return std::min(d - r0, r1 - d);
  };
}
// A horizontal bar between rows y0 and y1 (long, so its ends lie far away).
inline shape bar(double y0, double y1) {
  return [=](double, double y) { return std::min(y - y0, y1 - y); };
}

inline render::style::coverage_raster coverage_of(const shape& s, int width, int height, int scale) {
  render::style::coverage_raster c;
  c.width = width * scale, c.height = height * scale, c.scale = scale;
  c.pixels.resize(std::size_t(c.width) * c.height);
  for (int j = 0; j < c.height; ++j)
    for (int i = 0; i < c.width; ++i) {
      // A raster pixel the outline cannot cross is all in or all out (the
      // shapes' functions are true distances).
      const double centre = s((i + 0.5) / scale, (j + 0.5) / scale);
      if (std::fabs(centre) > 0.75 / scale) {
        c.pixels[std::size_t(j) * c.width + i] = centre > 0 ? 255 : 0;
        continue;
      }
      int n = 0;
      for (int b = 0; b < 64; ++b)
        for (int a = 0; a < 64; ++a)
          n += s((i + (a + 0.5) / 64) / scale, (j + (b + 0.5) / 64) / scale) >= 0;
      c.pixels[std::size_t(j) * c.width + i] = static_cast<std::uint8_t>((n * 255 + 2048) / 4096);
    }
  return c;
}

// The 16 x 16 grid average of f over output pixel (x, y).
template <typename F>
double grid_average(int x, int y, F&& f) {
  double sum = 0;
  for (int b = 0; b < 16; ++b)
    for (int a = 0; a < 16; ++a) sum += f(x + (a + 0.5) / 16, y + (b + 0.5) / 16);
  return sum / 256;
}

// Stops the pass when it has served `allowed` times.
class counting_progress final : public render::progress {
 public:
  explicit counting_progress(int allowed = 1 << 30) : allowed_(allowed) {}
  bool serve() override { return ++served <= allowed_; }
  int served = 0;

 private:
  int allowed_;
};

// White letters on black, nothing else on: a pixel's red is its coverage.
inline render::style::style_inputs plain_inputs(const render::style::coverage_raster& c) {
  render::style::style_inputs in;
  in.coverage = &c;
  in.inside.color = in.outside.color = 0xFFFFFF;
  in.background_color = 0;
  in.style.smooth = 1;
  return in;
}

// The pass run on in, which must complete.
inline render::style::style_output run(const render::style::style_inputs& in) {
  render::style::style_output out;
  render::no_progress p;
  EXPECT_EQ(render::style::style_pass(in, p, out).status, render::style::style_status::completed);
  return out;
}

// The output's pixel (x, y): over the background, or with its alpha.
inline std::uint32_t at(const render::style::style_output& o, int x, int y, bool opaque = true) {
  return (opaque ? o.rgb : o.argb)[std::size_t(y) * o.width + x];
}

inline int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(std::uint32_t p) { return p & 0xFF; }
inline int alpha(std::uint32_t p) { return p >> 24; }

}  // namespace fixture
