// Contours: named profiles f: [0, 1] -> [0, 1] that reshape an effect's
// opacity (glows, shadow) or the bevel's height before it is lit. For a
// glow the input runs from 1 at the grown outline (Spread) to 0 at Size, the
// glow's own fall-off; for the shadow it is the shadow's level; for the bevel
// the height over its slope, 0 at the foot to 1 at the top.
//
//   0 linear         f(x) = x
//   1 cone           f(x) = 1 - |2x - 1|
//   2 cone inverted  f(x) = |2x - 1|
//   3 Gaussian       f(x) = (exp(-4.5 (1 - x)^2) - exp(-4.5)) / (1 - exp(-4.5))
//   4 half round     f(x) = sqrt(1 - (1 - x)^2)
//   5 ring           f(x) = sin^2(pi x)
//   6 ring double    f(x) = sin^2(2 pi x)
//   7 rolling slope  f(x) = x - sin(4 pi x) / (4 pi)
//   8 sawtooth       f(x) = 3x - floor(3x) for x < 1, f(1) = 1
//
// Every profile is computed with style_math's own functions, so the same
// bits on every machine; the input is clamped into 0..1 first.
#pragma once

namespace render::style {

enum class contour_kind : int {
  linear = 0,
  cone = 1,
  cone_inverted = 2,
  gaussian = 3,
  half_round = 4,
  ring = 5,
  ring_double = 6,
  rolling_slope = 7,
  sawtooth = 8,
};
inline constexpr int contour_count = 9;

// The profile a key's value names; out of range gives linear.
contour_kind contour_of(int value);

// f(x) of the profile.
double contour(contour_kind k, double x);

}  // namespace render::style
