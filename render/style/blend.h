// Blend modes: how a layer's colour combines with what lies beneath it, by
// the separable modes of W3C Compositing and Blending Level 1, on 8-bit sRGB
// channel values taken as Cb, Cs in 0..1 (backdrop, source):
//
//   normal        B = Cs
//   multiply      B = Cb Cs
//   screen        B = Cb + Cs - Cb Cs
//   overlay       B = hard-light(Cs, Cb)            (the operands swapped)
//   soft light    B = Cb - (1 - 2 Cs) Cb (1 - Cb)                Cs <= 1/2
//                 B = Cb + (2 Cs - 1) (D(Cb) - Cb)               otherwise,
//                 D(Cb) = ((16 Cb - 12) Cb + 4) Cb for Cb <= 1/4, else sqrt Cb
//   hard light    B = multiply(Cb, 2 Cs)                         Cs <= 1/2
//                 B = screen(Cb, 2 Cs - 1)                       otherwise
//   colour dodge  B = 0 if Cb = 0; 1 if Cs = 1; else min(1, Cb / (1 - Cs))
//   linear dodge  B = min(1, Cb + Cs)                (add; Level 2's plus-lighter)
//   darken        B = min(Cb, Cs)
//   lighten       B = max(Cb, Cs)
//   difference    B = |Cb - Cs|
//
// Compositing (the same document's source-over with blending), with the
// backdrop premultiplied (cb = Cb ab) and the source at opacity as:
//   Cs' = (1 - ab) Cs + ab B(Cb, Cs)
//   co  = as Cs' + (1 - as) cb,  ao = as + (1 - as) ab
// For normal this is Porter-Duff "over" exactly, and blend_over() then takes
// rgba::over itself, so normal layers keep their bytes.
#pragma once

#include <cstring>

#include "render/style/style_math.h"

namespace render::style {

// The modes in the order of the "... Blend" keys' values.
enum class blend_mode : int {
  normal = 0,
  multiply = 1,
  screen = 2,
  overlay = 3,
  soft_light = 4,
  hard_light = 5,
  color_dodge = 6,
  linear_dodge = 7,
  darken = 8,
  lighten = 9,
  difference = 10,
};
inline constexpr int blend_mode_count = 11;

// The mode a key's value names; out of range gives normal.
blend_mode blend_of(int value);

// B(Cb, Cs) of one channel, both in 0..1.
double blend_channel(blend_mode m, double cb, double cs);

// The source colour c (straight, channels 0..255) at opacity alpha (0..1)
// blended onto below (premultiplied), as above.
rgba blend_over_mode(blend_mode m, const rgba& c_straight, double alpha, const rgba& below);
inline rgba blend_over(blend_mode m, const rgba& c_straight, double alpha, const rgba& below) {
  // At opacity 0 every mode leaves the backdrop (normal's sum is exactly it).
  if (!(alpha > 0)) return below;
  if (m == blend_mode::normal) return (c_straight * alpha).over(below);
  return blend_over_mode(m, c_straight, alpha, below);
}

// The last blend of a mode other than normal that a layer made on a
// thread, and the bits of what it was made of. A pixel integrated over
// several points (three across a fall-off, a mitre's 8 x 8) blends the
// layers over the letters' fill (overlay, satin, inner glow, inner shadow)
// at each point, mostly with the same colour over the same backdrop: the
// same bits in give the result kept, the same bits out. Each layer keeps
// its own (a thread_local in its apply()), so that the layers between two
// points of a pixel do not push it out.
struct blend_memo {
  rgba c, below, out;
  double alpha = -1;
  blend_mode m = blend_mode::normal;
};
[[gnu::always_inline]] inline rgba blend_over(blend_memo& memo, blend_mode m, const rgba& c, double alpha,
                                              const rgba& below) {
  if (!(alpha > 0) || m == blend_mode::normal) return blend_over(m, c, alpha, below);
  if (memo.m == m && std::memcmp(&memo.alpha, &alpha, sizeof alpha) == 0 &&
      std::memcmp(&memo.below, &below, sizeof below) == 0 && std::memcmp(&memo.c, &c, sizeof c) == 0)
    return memo.out;
  memo.c = c, memo.below = below, memo.alpha = alpha, memo.m = m;
  return memo.out = blend_over_mode(m, c, alpha, below);
}

// The same with the source kept to the backdrop's coverage (source-atop):
// co = as ab B(Cb, Cs) + (1 - as) cb, ao = ab. The bevel's lights.
rgba blend_atop(blend_mode m, const rgba& c_straight, double alpha, const rgba& below);

// One 8-bit channel of a source at opacity (0..100) over an opaque backdrop
// channel, rounded: the formula on bytes, for checks by hand.
int blend_byte(blend_mode m, int backdrop, int source, int opacity);

}  // namespace render::style
