// The style pass's layers as a function of delta, and their integration
// over a pixel's area (see style_pass.h for the model): the effects of
// effect_stack.h, bottom to top, their tables built from what each states
// of itself (effects.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/style/effect_stack.h"
#include "render/style/style_math.h"
#include "render/style/style_pass.h"

namespace render::style {

// The layers as a function of delta, and their integration over a pixel.
class layers {
 public:
  explicit layers(const style_inputs& in);

  // How far from the outline, on each side, the field must hold delta
  // exactly.
  field_reach field_reach_needed() const { return {reach_inside_, reach_outside_}; }
  // The outward strokes, whose outer edge the outside effects start from.
  const stroke_bands_of_side& stroke_bands() const { return std::get<outward_stroke_layer>(stack_).bands(); }
  const effect_stack& effects() const { return stack_; }

  // The layered result at one point.
  rgba at(double delta, const pixel_context& c) const;
  // The sum of at(deltas[i], *contexts[faces[i]]) for i = 0, 1, ...,
  // count - 1, added in that order: many points of one pixel at once.
  rgba sum_at(int count, const double* deltas, const std::uint8_t* faces, const pixel_context* const* contexts) const;
  // The pixel's value, delta0 at its centre.
  rgba pixel(double delta0, const pixel_context& c) const;
  // The share of the pixel that strokes or letters cover.
  double covered(double delta0, double nx, double ny) const;
  // covered() of count pixels into out, four at a time, the same results.
  void covered_all(int count, const double* delta0, const double* nx, const double* ny, double* out) const;
  // Whether the pixel's value depends on the gradient of delta at delta0:
  // a boundary or a smooth fall-off within its reach (r <= 1/sqrt 2), or the
  // bevel's light.
  bool needs_gradient(double delta0) const {
    if (lit(delta0)) return true;
    constexpr double r = pixel_reach;
    if (!smooth_) return false;
    const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), delta0 - r);
    return (it != breaks_.end() && *it < delta0 + r) || smooth_within(delta0 - r, delta0 + r);
  }
  // Whether a layer that turns with the gradient (the bevel's light)
  // reaches a pixel with delta0 at its centre.
  bool lit(double delta0) const {
    constexpr double r = pixel_reach;
    return delta0 >= lit_.lo - r && delta0 <= lit_.hi + r;
  }
  // Whether a layer changes abruptly (not smoothly) for some delta in
  // (lo, hi).
  bool breaks_within(double lo, double hi) const {
    const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), lo);
    return it != breaks_.end() && *it < hi;
  }
  double stroke_edge() const { return -w_; }
  // Whether a pixel's value reads pixel_context's gradient, inner shadow
  // or satin; from which delta on it reads the fills (and the gradient).
  bool reads_gradient() const { return reads_gradient_; }
  bool reads_place() const { return reads_place_; }
  double fills_from() const { return fills_from_; }
  // What a pixel with delta0 at its centre needs, from a table by
  // sixteenths of a pixel that holds for every delta of its step. flat: the
  // layers at delta0 alone (needs_gradient false: no boundary, fall-off or
  // light within its reach). in_glow: nothing but a broad outer glow over
  // the shadow within its reach, which glow_pixel integrates without the
  // gradient. general: pixel().
  enum class pixel_kind : std::uint8_t { general, flat, in_glow };
  // A step of the table: its kind, and for a flat pixel where every layer
  // is constant within its reach (no change, fall-off, blend or light), the
  // stretch between two changes it lies in (zone 1 and up; 0: the layers
  // change with delta there) and what the layers read there. In a zone the
  // pixel's value is the same bits for every delta0, a function of the
  // shadow and fills it reads alone.
  static constexpr int max_zones = 16;  // the layers change at 14 places at most
  // (Plain data: delta_cell{} is a general step of no zone, reading
  // nothing, and the rows' lists of them are left unset until filled.)
  struct delta_cell {
    pixel_kind kind;
    std::uint8_t zone;
    bool reads_shadow, reads_inside, reads_outside;
    // For a general step with no fall-off or light within its reach:
    // the changes there, 1 + the first's index and their count; 0 otherwise.
    std::uint8_t edge, edges;
    // A zone whose layers read a raster's levels (inner shadow, satin): its
    // value holds only at a pixel where every level is 0, as the memo's
    // context has them (row_job checks).
    bool reads_levels;  // eight bytes, read at once
  };
  [[gnu::always_inline]] delta_cell cell(double delta0) const {
    const double f = (delta0 - kinds_from_) * 16;
    if (!(f >= 0 && f < kinds_end_)) {
      delta_cell k{};
      k.kind = needs_gradient(delta0) ? pixel_kind::general : pixel_kind::flat;
      return k;
    }
    return kinds_[std::size_t(f)];
  }
  // Whether cell(delta0) is in zone z (1 and up), as the table puts it
  // (what zone_floats() stands for, and is checked against).
  [[gnu::always_inline]] bool in_zone(double delta0, std::uint8_t z) const {
    const auto& r = zone_steps_[z];
    const double f = (delta0 - kinds_from_) * 16;
    return f >= r.first && f < r.second;
  }
  // The same for a float delta d, as bounds on it: in zone z exactly when
  // lo <= d < hi (none when lo == hi).
  std::pair<float, float> zone_floats(std::uint8_t z) const { return zone_floats_[z]; }
  // A pixel of a general step (delta_cell::edge), its gradient known:
  // zone when its spread crosses none of the step's changes and lies in a
  // zone (its value is the zone's: s.below); two when it crosses one and no
  // other, between two zones, and pixel() weighs their values by the shares
  // of the pixel on either side (s); none when pixel() is needed.
  enum class split_kind : std::uint8_t { none, zone, two };
  struct split_pixel {  // plain data, set as the kind says
    delta_cell below, above;
    double mid_below, mid_above;  // where pixel() reads each side
    double share_below, share_above;
  };
  split_kind split(double delta0, const delta_cell& k, double nx, double ny, split_pixel& s) const;
  // split() of many pixels into arrays, each pixel's results at its index:
  // its kind, and split_pixel's members.
  struct split_rows {
    split_kind* kind;
    delta_cell *below, *above;
    double *mid_below, *mid_above, *share_below, *share_above;
  };
  // split() of count pixels (delta0 at each centre, its gradient and its
  // step) into out: four at a time where the step holds one change with a
  // zone on either side (most of them), the same results.
  void split_all(int count, const double* delta0, const double* nx, const double* ny, const delta_cell* cells,
                 const split_rows& out) const;
  // The pixel in the outer glow alone, its fall-off's sigma a pixel or
  // more: the three-point rule (pixel()) on the glow's opacity, which the
  // layers are linear in there, with the weights of the gradient's
  // directions on average (E[t^4] = 1/80 + 1/480): the rule's dependence on
  // the direction is then below a sixth of a level.
  rgba glow_pixel(double delta0, const pixel_context& c) const;
 private:
  // at()'s body (layers.cpp); without the bevel's light where Lit is false.
  template <bool Lit = true>
  rgba value_at(double delta, const pixel_context& c) const;
  template <delta_side S, bool Lit>
  void apply_side(rgba& v, double delta, const pixel_context& c) const;
  bool smooth_within(double lo, double hi) const {
    for (const auto& z : smooth_zones_)
      if (z.first < hi && z.second > lo) return true;
    return false;
  }
  // Whether the fill's linear blend overlaps lo..hi.
  bool blend_within(double lo, double hi) const { return blend_lo_ < hi && blend_hi_ > lo; }

  // Whether a layer reads delta's gradient anywhere in lo..hi.
  bool lit_within(double lo, double hi) const { return lit_.lo <= hi && lit_.hi >= lo; }

  bool smooth_;
  effect_stack stack_;
  double w_;  // the outward strokes' total width
  std::vector<effect_traits> traits_;  // of the effects that are on, bottom to top
  bool reads_gradient_ = false, reads_place_ = false;
  double fills_from_ = -1;
  // Where a layer changes linearly (the effects' linear stretch; {0, 0}
  // when none does, which blend_within() takes as one at 0).
  double blend_lo_ = 0, blend_hi_ = 0;
  delta_range lit_;  // where a layer reads delta's gradient
  double reach_ = 1, reach_inside_ = 1, reach_outside_ = 1;
  std::vector<double> breaks_;                         // sorted: where a layer changes abruptly
  std::vector<std::pair<double, double>> smooth_zones_;  // where one changes smoothly but not linearly
  double kinds_from_ = 0;
  std::vector<delta_cell> kinds_;  // per sixteenth of a pixel from kinds_from_
  double kinds_end_ = 0;           // their count
  // Per zone, the steps of the table in it, first to last + 1 (a zone's
  // steps are one run of them).
  std::pair<double, double> zone_steps_[max_zones] = {};
  std::pair<float, float> zone_floats_[max_zones] = {};  // zone_floats()
  // Per stretch between two changes (breaks_.size() + 1 of them): its zone
  // when every layer is constant over all of it, and what it reads.
  std::vector<delta_cell> stretches_;
  // Per change, what a pixel split across it reads, together: where it
  // lies, the changes before and after it (-1e300 and 1e300 at the ends),
  // the stretches below and above it, and whether both are zones.
  struct change {
    double at = 0, floor = 0, ceiling = 0;
    delta_cell below{}, above{};
    bool between_zones = false;
  };
  std::vector<change> changes_;
  // split_all()'s and covered_all()'s four pixels at a time (layers.cpp),
  // for their kernels.
  void split_lanes(const double* delta0, const double* nx, const double* ny, const delta_cell* cells,
                   const split_rows& out, int at) const;
  void split_one(double delta0, const delta_cell& k, double nx, double ny, const split_rows& out, int at) const;
  void covered_lanes(const double* delta0, const double* nx, const double* ny, double* out) const;
  friend struct split_kernels;
  friend struct covered_kernels;
  delta_cell zone_cell(std::size_t stretch, double delta) const;
  void tabulate_kinds();
};

}  // namespace render::style
