// The strokes: up to four bands about the outline, each on a side by its
// Position, stacking away from the outline in their order.
//
// Outward (Position 0 outside, and the outer half of 1 centred): band i
// covers -edge[i + 1] <= delta < -edge[i], with edge[0] = 0 and edge[i + 1] =
// edge[i] + its width (half the width for a centred one).
// Inward (Position 2 inside, and the inner half of a centred one): band i
// covers inward_edge[i] <= delta < inward_edge[i + 1], from inward_edge[0] = 0
// the same way.
// A stroke of width 0 is off and takes no room. Its paint is its colour
// (Fill 0), the gradient (1) or the inside fill (2, the inside bitmap where
// there is one).
#pragma once

#include <cmath>
#include <vector>

#include "render/style/effects.h"
#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

enum class stroke_fill : int { color = 0, gradient = 1, inside = 2 };

struct stroke_bands_of_side {
  int count = 0;
  double edge[5] = {};  // edge[count]: the far edge of the last
  bgr_color color[4] = {};
  stroke_fill fill[4] = {};

  double total() const { return edge[count]; }
  // The band at distance u from the outline, for 0 <= u < total().
  int index_at(double u) const {
    for (int i = 0; i + 1 < count; ++i)
      if (u <= edge[i + 1]) return i;
    return count - 1;
  }
  bool any(stroke_fill f) const {
    for (int i = 0; i < count; ++i)
      if (fill[i] == f) return true;
    return false;
  }
};

struct strokes {
  stroke_bands_of_side out, in;  // outward and inward
  // The outward bands by their old names.
  int count = 0;
  double edge[5] = {};
  bgr_color color[4] = {};

  explicit strokes(const settings::style_params& p);

  double total() const { return out.total(); }
  double inward_total() const { return in.total(); }
  // The outward stroke at delta, for -total() <= delta < 0.
  int index_at(double delta) const { return out.index_at(-delta); }
  // Whether any stroke is painted with f.
  bool any(stroke_fill f) const { return out.any(f) || in.any(f); }
};

// The strokes of one side as a layer: each band its paint (its opaque
// colour, the gradient or the inside fill), covering whatever lies beneath;
// a jump at each band's far edge. Outward bands lie at delta = -u for u
// from the outline out (over the outer glow), inward ones at delta = u
// (over the letters' fill and the layers on it).
template <bool Inward>
class stroke_layer {
 public:
  static constexpr delta_side side = Inward ? delta_side::letters : delta_side::strokes;
  static constexpr settings::effect_group group = settings::effect_group::strokes;

  explicit stroke_layer(const effect_setup& s) : side_(Inward ? strokes(s.in.style).in : strokes(s.in.style).out) {
    total_ = side_.total();
    for (int i = 0; i < 4; ++i) colors_[i] = rgba::opaque(side_.color[i]);
  }
  const stroke_bands_of_side& bands() const { return side_; }

  effect_traits traits() const {
    effect_traits t;
    t.on = side_.count > 0;
    if (!t.on) return t;
    if (Inward) {
      for (int i = 1; i <= side_.count; ++i) t.breaks.push_back(side_.edge[i]);
      t.inside = total_;
      t.opaque = {0, total_};
    } else {
      for (int i = 1; i <= side_.count; ++i) t.breaks.push_back(-side_.edge[i]);
      t.outside = total_;
      t.margins = margins_all_round(int(std::ceil(total_)) + 1);
      t.opaque = {-total_, 0};
    }
    for (int i = 0; i < side_.count; ++i) {
      const delta_range band = Inward ? delta_range{side_.edge[i], side_.edge[i + 1]}
                                      : delta_range{-side_.edge[i + 1], -side_.edge[i]};
      if (side_.fill[i] == stroke_fill::gradient) t.reads_gradient.push_back(band);
      if (side_.fill[i] == stroke_fill::inside) t.reads_inside.push_back(band);
    }
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double delta, const pixel_context& c) const {
    if (!Inward || delta < total_) {
      const int i = side_.index_at(Inward ? delta : -delta);
      switch (side_.fill[i]) {
        case stroke_fill::gradient: v = c.gradient; break;
        case stroke_fill::inside: v = c.inside; break;
        default: v = colors_[i]; break;
      }
    }
  }

 private:
  stroke_bands_of_side side_;
  double total_ = 0;
  rgba colors_[4];  // opaque
};
using outward_stroke_layer = stroke_layer<false>;
using inward_stroke_layer = stroke_layer<true>;

}  // namespace render::style
