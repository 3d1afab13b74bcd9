// The effect interface: what every effect of the style pass states about
// itself, in one place, for the layers, the field and the margins to read.
//
// An effect is a layer of the stack (effect_stack.h), bottom to top. It is
// one of two kinds:
//   - of delta: its value at a pixel is a function of the pixel's signed
//     distance delta to the outline (and of the fills' colours there, and
//     for a light of delta's gradient): strokes, the precise glows, the
//     letters' fill, the bevel;
//   - of a raster: an image computed once from the coverage (blurred,
//     offset), read at the pixel through pixel_context: the shadow, the
//     softer glows (soft_glow.h).
// Each states, as effect_traits, for the inputs of one pass:
//   - its reach along delta: how far inside and outside the outline it
//     reads delta, which the distance field must then hold exactly;
//   - its margins: how far beyond the letters' ink it may leave opacity,
//     on each side (the auto strip makes room for them);
//   - where along delta its value jumps (breaks), changes smoothly but not
//     linearly (smooth), linearly (linear), or reads the gradient's
//     direction (lit);
//   - where it covers what lies beneath with an opaque colour (opaque), and
//     what of the pixel it reads where: the inside and outside fills, the
//     gradient's colour, the levels of a raster (inner shadow, satin). The
//     layers walk the stack at a delta: an opaque layer hides what was read
//     beneath it, and a pixel whose visible layers read nothing that varies
//     from pixel to pixel but the shadow and fills takes a zone's value;
// and applies itself over the layers beneath it: apply(v, delta, c), the
// value v of the stack below it at delta becoming the value with it, by its
// blend mode (blend.h) and opacity, on its side of the outline (side).
//
// The layers (layers.h) build their tables of breaks, zones and kinds from
// the traits alone, so an effect that states them truly keeps the fast
// paths exact. A new effect: a class with the members below in a file of
// its own, and its entry in effect_stack.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "render/style/blend.h"
#include "render/style/style_math.h"
#include "render/style/style_pass.h"
#include "settings/style_params.h"

namespace render::style {

// The values of one pixel that do not depend on delta.
struct pixel_context {
  rgba shadow;           // what lies under the strokes: the shadow, a softer outer glow; premultiplied
  rgba inside, outside;  // opaque fill colours at the pixel
  double nx = 0, ny = 0;  // the unit gradient of delta (image coordinates)
  // What only some layers read (layers::reads_place()): the gradient's
  // colour at the pixel, and the inner shadow's, satin's and a softer inner
  // glow's levels (0..1).
  rgba gradient;
  double inner_shadow = 0, satin = 0, inner_glow = 0;
};

// Where along delta an effect applies itself: beyond the outward strokes
// (delta < -strokes), on them (-strokes <= delta < 0), on the letters
// (delta >= 0), or anywhere. The layers call an effect's apply() only on
// its side, once they have found which side delta lies on.
enum class delta_side : std::uint8_t { beyond_strokes, strokes, letters, anywhere };

// A stretch of delta, lo to hi; none() is empty, so that every test of
// overlap or inclusion says no.
struct delta_range {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  static delta_range none() { return {}; }
  bool contains(double d) const { return d >= lo && d < hi; }
};

struct effect_traits {
  bool on = false;
  double inside = 0, outside = 0;  // the reach along delta
  style_margins margins;           // beyond the ink; zero when it draws nothing there
  std::vector<double> breaks;
  std::vector<std::pair<double, double>> smooth;
  // Where it changes linearly (the fill's blend). An effect without one
  // states {0, 0}, which the layers' overlap test takes as a stretch at 0
  // (a pixel across delta 0 is then integrated by its moments).
  std::pair<double, double> linear{0, 0};
  delta_range lit;     // reads delta's gradient (inclusive at both ends)
  delta_range opaque;  // covers everything beneath with an opaque colour
  std::vector<delta_range> reads_inside, reads_outside, reads_gradient, reads_levels;
  bool reads_shadow = false;  // everywhere (the shadow layer)
};

// What every effect is built from: the pass's inputs, and the strokes'
// total width, where the outside effects start.
struct effect_setup {
  const style_inputs& in;
  double stroke_total;
};

// Margins of m pixels on every side.
inline style_margins margins_all_round(int m) { return {m, m, m, m}; }

// The larger of two margins, side by side.
inline style_margins widest(const style_margins& a, const style_margins& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace render::style
