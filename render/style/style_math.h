// What the style effects share: colours with opacity, the functions whose
// results must be the same bytes on every machine, and the 16 x 16 grid on
// which a pixel's area is averaged.
//
// Exact bytes: every value is computed in IEEE doubles in a fixed order of
// operations (these files build with -ffp-contract=off, so no fused
// multiply-add changes a rounding), with + - * / and sqrt only, which are
// correctly rounded everywhere. The exponential, sine and cosine are our own
// polynomials below, never libm's, whose last bits differ between versions.
#pragma once

#include <cstdint>

#include "platform/color.h"

namespace render::style {

using platform::TColor;

// A colour with opacity, premultiplied: r, g, b in 0..255 times a, a in 0..1.
struct rgba {
  double r = 0, g = 0, b = 0, a = 0;

  static rgba opaque(TColor c) {
    return {double(platform::red_of(c)), double(platform::green_of(c)), double(platform::blue_of(c)), 1.0};
  }
  // c at opacity alpha.
  static rgba of(TColor c, double alpha) {
    return {platform::red_of(c) * alpha, platform::green_of(c) * alpha, platform::blue_of(c) * alpha, alpha};
  }
  // Porter-Duff "over": this layer over what lies beneath.
  rgba over(const rgba& below) const {
    const double k = 1.0 - a;
    return {r + below.r * k, g + below.g * k, b + below.b * k, a + below.a * k};
  }
  rgba operator*(double w) const { return {r * w, g * w, b * w, a * w}; }
  rgba& operator+=(const rgba& o) {
    r += o.r, g += o.g, b += o.b, a += o.a;
    return *this;
  }
};

// The colour a TColor stands for: a system colour resolved, the top byte
// dropped.
TColor plain_color(TColor c);

// Linear mix of two colours, channel by channel: a at t = 0, b at t = 1.
rgba mix(TColor a, TColor b, double t);

// e^x, to about 1e-15 relative, the same bits everywhere. For x in
// -745..709; below gives 0.
double det_exp(double x);
// Sine and cosine of an angle in whole degrees, the same bits everywhere.
double det_sin_deg(int degrees);
double det_cos_deg(int degrees);
// Cosine of x radians for x in 0..pi/2.
double det_cos_quadrant(double x);
inline constexpr double pi = 3.14159265358979323846264338328;

// The sampling grid of a pixel: 16 x 16 points at offsets (i + 0.5) / 16 - 0.5
// from its centre. A pixel's value is the average over these points.
inline constexpr int grid_n = 16;
inline constexpr double grid_offset(int i) { return (i + 0.5) / grid_n - 0.5; }
// E[u^2] and E[u^4] of one grid coordinate u.
double grid_m2();
double grid_m4();

// A byte from a level in 0..255, rounded half up, clamped.
inline std::uint32_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint32_t>(v + 0.5);
}

}  // namespace render::style
