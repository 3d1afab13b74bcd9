// The layers over the letters' fill that read where a pixel lies, not only
// its delta: the gradient overlay (the gradient's colour at the pixel), the
// satin and the inner shadow (their planes' levels, inner_layers.h). Each
// is drawn by its blend mode and opacity, inside the letters (delta >= 0).
#pragma once

#include "render/style/blend.h"
#include "render/style/effects.h"
#include "render/style/inner_layers.h"

namespace render::style {

class gradient_overlay_layer {
 public:
  static constexpr delta_side side = delta_side::letters;
  static constexpr settings::effect_group group = settings::effect_group::gradient_overlay;

  explicit gradient_overlay_layer(const effect_setup& s)
      : on_(s.in.style.gradient_overlay != 0 && s.in.style.gradient_overlay_opacity > 0),
        blend_(blend_of(s.in.style.gradient_overlay_blend)),
        alpha_(s.in.style.gradient_overlay_opacity / 100.0) {}

  effect_traits traits() const {
    effect_traits t;
    t.on = on_;
    if (!t.on) return t;
    t.reads_gradient = {{0, std::numeric_limits<double>::infinity()}};
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double, const pixel_context& c) const {
    thread_local blend_memo memo;
    if (on_) v = blend_over(memo, blend_, c.gradient, alpha_, v);
  }

 private:
  bool on_;
  blend_mode blend_;
  double alpha_;
};

class satin_layer {
 public:
  static constexpr delta_side side = delta_side::letters;
  static constexpr settings::effect_group group = settings::effect_group::satin;

  explicit satin_layer(const effect_setup& s)
      : on_(inner_layers(s.in.style).satin_on()),
        blend_(blend_of(s.in.style.satin_blend)),
        alpha_(s.in.style.satin_opacity / 100.0),
        color_(rgba::opaque(plain_color(s.in.style.satin_color))) {}

  effect_traits traits() const {
    effect_traits t;
    t.on = on_;
    if (!t.on) return t;
    t.reads_levels = {{0, std::numeric_limits<double>::infinity()}};
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double, const pixel_context& c) const {
    thread_local blend_memo memo;
    if (on_) v = blend_over(memo, blend_, color_, alpha_ * c.satin, v);
  }

 private:
  bool on_;
  blend_mode blend_;
  double alpha_;
  rgba color_;  // opaque
};

class inner_shadow_layer {
 public:
  static constexpr delta_side side = delta_side::letters;
  static constexpr settings::effect_group group = settings::effect_group::inner_shadow;

  explicit inner_shadow_layer(const effect_setup& s)
      : on_(inner_layers(s.in.style).inner_shadow_on()),
        reach_(inner_layers(s.in.style).reach_inside()),
        blend_(blend_of(s.in.style.inner_shadow_blend)),
        alpha_(s.in.style.inner_shadow_opacity / 100.0),
        color_(rgba::opaque(plain_color(s.in.style.inner_shadow_color))) {}

  effect_traits traits() const {
    effect_traits t;
    t.on = on_;
    if (!t.on) return t;
    t.inside = reach_;  // the choke's grow, which the field gives exactly
    t.reads_levels = {{0, std::numeric_limits<double>::infinity()}};
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double, const pixel_context& c) const {
    thread_local blend_memo memo;
    if (on_) v = blend_over(memo, blend_, color_, alpha_ * c.inner_shadow, v);
  }

 private:
  bool on_;
  double reach_;
  blend_mode blend_;
  double alpha_;
  rgba color_;  // opaque
};

}  // namespace render::style
