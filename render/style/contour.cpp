/*
 * Evaluates the profiles on 0..1. A stored number goes through contour_of, which always yields a
 * listed kind, and contour then clamps its input and works out that kind's formula. The sine
 * profiles share two helpers that fold the angle into 0..pi/2 before det_cos_quadrant sees it.
 */
#include "render/style/contour.h"

#include <algorithm>
#include <cmath>

#include "render/style/style_math.h"

namespace render::style {

namespace {

// sin(pi u) for u in 0..1: the cosine of its distance from 1/2.
double sin_pi_unit(double u) { return det_cos_quadrant(pi * std::fabs(u - 0.5)); }

// sin(pi u) for any u >= 0: its sign flips every whole step.
double sin_pi(double u) {
  const double whole = std::floor(u);
  // For u = 1.25, whole is 1 and the remaining 0.25 gives 0.707, negated because 1 is odd.
  const double s = sin_pi_unit(u - whole);
  return std::fmod(whole, 2.0) == 0 ? s : -s;
}

}  // namespace

contour_kind contour_of(int value) {
  return value >= 0 && value < contour_count ? contour_kind(value) : contour_kind::linear;
}

double contour(contour_kind k, double x) {
  x = std::clamp(x, 0.0, 1.0);
  switch (k) {
    case contour_kind::linear: return x;
    case contour_kind::cone: return 1 - std::fabs(2 * x - 1);
    case contour_kind::cone_inverted: return std::fabs(2 * x - 1);
    case contour_kind::gaussian: {
      static const double tail = det_exp(-4.5);
      const double u = 1 - x;
      // Taking the tail off and rescaling makes the ends exact: 0 at x = 0 and 1 at x = 1.
      return (det_exp(-4.5 * u * u) - tail) / (1 - tail);
    }
    case contour_kind::half_round: {
      const double u = 1 - x;
      return std::sqrt(std::max(1 - u * u, 0.0));
    }
    case contour_kind::ring: {
      const double s = sin_pi_unit(x);
      return s * s;
    }
    case contour_kind::ring_double: {
      const double s = sin_pi(2 * x);
      return s * s;
    }
    case contour_kind::rolling_slope: return std::clamp(x - sin_pi(4 * x) / (4 * pi), 0.0, 1.0);
    // Without the test, x = 1 would give 3 - 3 = 0 instead of the top.
    case contour_kind::sawtooth: return x >= 1 ? 1.0 : 3 * x - std::floor(3 * x);
  }
  return x;
}

}  // namespace render::style
