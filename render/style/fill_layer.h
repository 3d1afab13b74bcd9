// The letters' fill as a layer, over delta (see style_pass.h): the outside
// fill for 0 <= delta < Outside Width, a linear blend to the inside fill
// over the next Transition Width, the inside fill beyond (the inside
// gradient when it is on, as pixel_context::inside). It reads delta capped
// at the deepest edge width, as the classic depth is, and covers whatever
// lies beneath it.
#pragma once

#include <algorithm>
#include <limits>

#include "render/style/effects.h"

namespace render::style {

class fill_layer {
 public:
  static constexpr settings::effect_group group = settings::effect_group::gradient;
  static constexpr delta_side side = delta_side::letters;
  static constexpr blend_mode blend = blend_mode::normal;

  explicit fill_layer(const effect_setup& s)
      : o_(std::max(s.in.outside_width, 0)),
        t_(std::max(s.in.transition_width, 0)),
        cap_(std::max(s.in.max_edge_width, 1)) {}

  effect_traits traits() const {
    effect_traits t;
    t.on = true;
    t.breaks.push_back(0);  // the letters' edge
    if (o_ > 0) t.breaks.push_back(std::min(o_, cap_));
    if (t_ > 0) t.breaks.push_back(std::min(o_ + t_, cap_));
    if (t_ > 0) t.linear = {std::min(o_, cap_), std::min(o_ + t_, cap_)};
    t.inside = o_ + t_;
    constexpr double all = std::numeric_limits<double>::infinity();
    t.opaque = {0, all};
    // The outside fill up to Outside Width (all of the letters when the
    // cap lies below it), the inside fill beyond.
    const double outside_end = o_ > cap_ ? all : o_;
    t.reads_outside = {{0, outside_end}};
    t.reads_inside = {{outside_end, all}};
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double delta, const pixel_context& c) const {
    const double d = std::min(delta, cap_);
    if (d < o_) {
      v = c.outside;
    } else if (d < o_ + t_) {
      const double k = (d - o_) / t_;
      v = c.outside * (1 - k);
      v += c.inside * k;
    } else {
      v = c.inside;
    }
  }

 private:
  double o_, t_, cap_;
};

}  // namespace render::style
