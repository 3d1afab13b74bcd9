#include "render/style/style_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render::style {

bgr_color plain_color(bgr_color c) { return platform::resolve(c) & 0xFFFFFF; }

rgba mix(bgr_color a, bgr_color b, double t) {
  const double s = 1.0 - t;
  return {platform::red_of(a) * s + platform::red_of(b) * t, platform::green_of(a) * s + platform::green_of(b) * t,
          platform::blue_of(a) * s + platform::blue_of(b) * t, 1.0};
}

namespace {

constexpr double ln2 = 0.693147180559945309417232121458;

// 1/n! for n = 0..18, rounded once at compile time.
constexpr auto inv_factorial = [] {
  std::array<double, 19> t{};
  double f = 1.0;
  for (int n = 0; n < 19; ++n) {
    if (n > 0) f *= n;  // exact up to 18!
    t[n] = 1.0 / f;
  }
  return t;
}();

// sin and cos of x in -pi/4..pi/4 by their Taylor series, Horner's rule.
double sin_small(double x) {
  const double x2 = x * x;
  double s = 1.0 / 6227020800.0;  // 1/13!
  s = s * -x2 + 1.0 / 39916800.0;
  s = s * -x2 + 1.0 / 362880.0;
  s = s * -x2 + 1.0 / 5040.0;
  s = s * -x2 + 1.0 / 120.0;
  s = s * -x2 + 1.0 / 6.0;
  s = s * -x2 + 1.0;
  return s * x;
}
double cos_small(double x) {
  const double x2 = x * x;
  double c = 1.0 / 87178291200.0;  // 1/14!
  c = c * -x2 + 1.0 / 479001600.0;
  c = c * -x2 + 1.0 / 3628800.0;
  c = c * -x2 + 1.0 / 40320.0;
  c = c * -x2 + 1.0 / 720.0;
  c = c * -x2 + 1.0 / 24.0;
  c = c * -x2 + 0.5;
  return c * -x2 + 1.0;
}

}  // namespace

double det_exp(double x) {
  if (x < -745.0) return 0.0;
  if (x > 709.0) x = 709.0;
  // x = k ln2 + r with |r| <= ln2 / 2; e^r by its series, then 2^k exactly.
  const double kf = x / ln2;
  const int k = static_cast<int>(kf < 0 ? kf - 0.5 : kf + 0.5);
  const double r = x - k * ln2;
  double e = inv_factorial[18];
  for (int n = 17; n >= 1; --n) e = e * r + inv_factorial[n];
  e = e * r + 1.0;
  return std::ldexp(e, k);  // exact: a power of two
}

double det_sin_deg(int degrees) {
  int d = degrees % 360;
  if (d < 0) d += 360;
  // Reduce to an octant, where the series is short.
  const bool neg = d >= 180;
  if (neg) d -= 180;
  if (d > 90) d = 180 - d;
  const double v = d <= 45 ? sin_small(d * (pi / 180.0)) : cos_small((90 - d) * (pi / 180.0));
  return neg ? -v : v;
}

double det_cos_deg(int degrees) { return det_sin_deg(degrees + 90); }

double det_cos_quadrant(double x) { return x <= pi / 4 ? cos_small(x) : sin_small(pi / 2 - x); }

namespace {

// The integral of x^k (c0 + c1 x) over lo..hi, for k = 0, 1, 2.
void add_piece(double lo, double hi, double c0, double c1, double m[3]) {
  if (!(lo < hi)) return;
  const double l2 = lo * lo, h2 = hi * hi, l3 = l2 * lo, h3 = h2 * hi;
  m[0] += c0 * (hi - lo) + c1 * (h2 - l2) * 0.5;
  m[1] += c0 * (h2 - l2) * 0.5 + c1 * (h3 - l3) * (1.0 / 3);
  m[2] += c0 * (h3 - l3) * (1.0 / 3) + c1 * (h2 * h2 - l2 * l2) * 0.25;
}

}  // namespace

void pixel_spread::moments(double a, double b, double m[3]) const {
  m[0] = m[1] = m[2] = 0;
  if (p_ <= 0) {  // no spread: all of the pixel at t = 0
    if (a <= 0 && 0 < b) m[0] = 1;
    return;
  }
  if (flat_) {
    add_piece(std::max(a, -p_ / 2), std::min(b, p_ / 2), inv_p_, 0, m);
    return;
  }
  add_piece(std::max(a, -s2_), std::min(b, -s1_), rise0_, rise1_, m);
  add_piece(std::max(a, -s1_), std::min(b, s1_), inv_p_, 0, m);
  add_piece(std::max(a, s1_), std::min(b, s2_), rise0_, -rise1_, m);
}

}  // namespace render::style
