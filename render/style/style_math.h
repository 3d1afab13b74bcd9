// What the style effects share: colours with opacity, the functions whose
// results must be the same bytes on every machine, and the spread of delta
// over a pixel's area.
//
// Exact bytes: every value is computed in IEEE doubles in a fixed order of
// operations (these files build with -ffp-contract=off, so no fused
// multiply-add changes a rounding), with + - * / and sqrt only, which are
// correctly rounded everywhere. The exponential, sine and cosine are our own
// polynomials below, never libm's, whose last bits differ between versions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/color.h"

namespace render::style {

using platform::bgr_color;

// How far delta runs from a pixel's centre within the pixel: half its
// diagonal, 1/sqrt 2, to the five places every smooth pixel is worked at.
inline constexpr double pixel_reach = 0.70711;

// A colour with opacity, premultiplied: r, g, b in 0..255 times a, a in 0..1.
struct rgba {
  double r = 0, g = 0, b = 0, a = 0;

  static rgba opaque(bgr_color c) {
    return {double(platform::red_of(c)), double(platform::green_of(c)), double(platform::blue_of(c)), 1.0};
  }
  // c at opacity alpha.
  static rgba of(bgr_color c, double alpha) {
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

// The colour a bgr_color stands for: a system colour resolved, the top byte
// dropped.
bgr_color plain_color(bgr_color c);

// Linear mix of two colours, channel by channel: a at t = 0, b at t = 1.
rgba mix(bgr_color a, bgr_color b, double t);

// e^x, to about 1e-15 relative, the same bits everywhere. For x in
// -745..709; below gives 0.
double det_exp(double x);
// Sine and cosine of an angle in whole degrees, the same bits everywhere.
double det_sin_deg(int degrees);
double det_cos_deg(int degrees);
// Cosine of x radians for x in 0..pi/2.
double det_cos_quadrant(double x);
inline constexpr double pi = 3.14159265358979323846264338328;

// The spread of delta over a pixel. With delta planar across the pixel,
// delta0 + t at the point (u, v) from its centre with t = nx u + ny v and u,
// v uniform on -1/2..1/2, t has a trapezoidal density on -s2..s2 (p = |nx|,
// q = |ny|, p >= q, s1 = (p - q) / 2, s2 = (p + q) / 2): rising linearly to
// 1/p on -s2..-s1, flat to s1, falling to 0 at s2. The share of the pixel
// where delta lies in a band, and its mean and variance there, are its
// moments, in closed form: exact for a straight edge.
//
// The constructor and share() are here to be inlined into the pixels' loops:
// only the style sources use them.
class pixel_spread {
 public:
  pixel_spread(double nx, double ny) {
    p_ = std::fabs(nx), q_ = std::fabs(ny);
    if (p_ < q_) std::swap(p_, q_);
    s1_ = (p_ - q_) / 2, s2_ = (p_ + q_) / 2;
    flat_ = q_ < 1e-6;
    if (p_ > 0) inv_p_ = 1 / p_;
    if (!flat_) rise1_ = 1 / (p_ * q_), rise0_ = s2_ * rise1_;
  }
  double half_width() const { return s2_; }
  // The integrals of 1, t and t^2 times the density over a..b.
  void moments(double a, double b, double m[3]) const;
  // The first of them alone: the share of the pixel where t lies in a..b.
  [[gnu::always_inline]] double share(double a, double b) const {
    if (p_ <= 0) return a <= 0 && 0 < b ? 1.0 : 0.0;
    if (flat_) return piece_share(std::max(a, -p_ / 2), std::min(b, p_ / 2), inv_p_, 0);
    return piece_share(std::max(a, -s2_), std::min(b, -s1_), rise0_, rise1_) +
           piece_share(std::max(a, -s1_), std::min(b, s1_), inv_p_, 0) +
           piece_share(std::max(a, s1_), std::min(b, s2_), rise0_, -rise1_);
  }

 private:
  // The integral of c0 + c1 x over lo..hi, 0 when empty. Worked out either
  // way, then chosen: which of a pixel's pieces are empty varies from pixel
  // to pixel, and a branch on it is mostly mispredicted.
  static double piece_share(double lo, double hi, double c0, double c1) {
    const double v = c0 * (hi - lo) + c1 * (hi * hi - lo * lo) * 0.5;
    return lo < hi ? v : 0.0;
  }

  double p_, q_, s1_, s2_;
  double inv_p_ = 0, rise0_ = 0, rise1_ = 0;  // 1 / p, and the sides' density s2 / pq + t / pq
  bool flat_;  // q negligible: uniform on -p/2..p/2
};

// A byte from a level in 0..255, rounded half up, clamped (NaN gives 0);
// without branches, which a pixel's channels would mispredict.
inline std::uint32_t to_byte(double v) {
  const double c = std::min(v > 0 ? v : 0.0, 255.0);
  return static_cast<std::uint32_t>(c + 0.5);
}

}  // namespace render::style
