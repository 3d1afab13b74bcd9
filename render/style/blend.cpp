#include "render/style/blend.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace render::style {

namespace {

double multiply(double cb, double cs) { return cb * cs; }
double screen(double cb, double cs) { return cb + cs - cb * cs; }
double hard_light(double cb, double cs) { return cs <= 0.5 ? multiply(cb, 2 * cs) : screen(cb, 2 * cs - 1); }

double soft_light(double cb, double cs) {
  if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
  const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
  return cb + (2 * cs - 1) * (d - cb);
}

double color_dodge(double cb, double cs) {
  if (cb <= 0) return 0;
  if (cs >= 1) return 1;
  return std::min(1.0, cb / (1 - cs));
}

// B(Cb, Cs) of the mode M, inlined where a layer is composed.
template <blend_mode M>
inline double channel(double cb, double cs) {
  if constexpr (M == blend_mode::multiply) return multiply(cb, cs);
  else if constexpr (M == blend_mode::screen) return screen(cb, cs);
  else if constexpr (M == blend_mode::overlay) return hard_light(cs, cb);
  else if constexpr (M == blend_mode::soft_light) return soft_light(cb, cs);
  else if constexpr (M == blend_mode::hard_light) return hard_light(cb, cs);
  else if constexpr (M == blend_mode::color_dodge) return color_dodge(cb, cs);
  else if constexpr (M == blend_mode::linear_dodge) return std::min(1.0, cb + cs);
  else if constexpr (M == blend_mode::darken) return std::min(cb, cs);
  else if constexpr (M == blend_mode::lighten) return std::max(cb, cs);
  else if constexpr (M == blend_mode::difference) return std::fabs(cb - cs);
  else return cs;
}

// Calls f with the mode as a template argument, so that each mode's
// composing is one loop-free body.
template <class F>
auto with_mode(blend_mode m, F&& f) {
  switch (m) {
    case blend_mode::multiply: return f(std::integral_constant<blend_mode, blend_mode::multiply>{});
    case blend_mode::screen: return f(std::integral_constant<blend_mode, blend_mode::screen>{});
    case blend_mode::overlay: return f(std::integral_constant<blend_mode, blend_mode::overlay>{});
    case blend_mode::soft_light: return f(std::integral_constant<blend_mode, blend_mode::soft_light>{});
    case blend_mode::hard_light: return f(std::integral_constant<blend_mode, blend_mode::hard_light>{});
    case blend_mode::color_dodge: return f(std::integral_constant<blend_mode, blend_mode::color_dodge>{});
    case blend_mode::linear_dodge: return f(std::integral_constant<blend_mode, blend_mode::linear_dodge>{});
    case blend_mode::darken: return f(std::integral_constant<blend_mode, blend_mode::darken>{});
    case blend_mode::lighten: return f(std::integral_constant<blend_mode, blend_mode::lighten>{});
    case blend_mode::difference: return f(std::integral_constant<blend_mode, blend_mode::difference>{});
    default: return f(std::integral_constant<blend_mode, blend_mode::normal>{});
  }
}

}  // namespace

blend_mode blend_of(int value) {
  return value >= 0 && value < blend_mode_count ? blend_mode(value) : blend_mode::normal;
}

double blend_channel(blend_mode m, double cb, double cs) {
  return with_mode(m, [&](auto mode) { return channel<mode()>(cb, cs); });
}

namespace {

// The composing of blend_over_mode for the mode M, with the backdrop's
// alpha ab and to_unit = 1 / (255 ab) given.
template <blend_mode M>
[[gnu::always_inline]] inline rgba composed(const rgba& c, double alpha, const rgba& below, double ab,
                                            double to_unit) {
  const auto mixed = [&](double cs, double cb_pre) __attribute__((always_inline)) {
    const double cb = std::clamp(cb_pre * to_unit, 0.0, 1.0);
    return (1 - ab) * cs + ab * 255 * channel<M>(cb, cs * (1.0 / 255));
  };
  const double k = 1 - alpha;
  return rgba{alpha * mixed(c.r, below.r) + k * below.r, alpha * mixed(c.g, below.g) + k * below.g,
              alpha * mixed(c.b, below.b) + k * below.b, alpha + k * ab};
}

}  // namespace

rgba blend_over_mode(blend_mode m, const rgba& c, double alpha, const rgba& below) {
  const double ab = below.a;
  if (ab <= 0) return (c * alpha).over(below);  // over nothing every mode is normal
  return with_mode(m, [&](auto mode) {
    // Over an opaque backdrop, as every pixel of the letters' is, the same
    // sums with ab = 1 written in: 1 / 255 is what the division gives, and
    // no division is left.
    if (ab == 1) return composed<mode()>(c, alpha, below, 1.0, 1.0 / 255);
    // The backdrop's straight colour, one division for the three channels.
    return composed<mode()>(c, alpha, below, ab, 1 / (ab * 255));
  });
}

rgba blend_atop(blend_mode m, const rgba& c, double alpha, const rgba& below) {
  const double ab = below.a;
  if (ab <= 0) return below;
  return with_mode(m, [&](auto mode) {
    // The backdrop's straight colour: over an opaque one, x / 1 is x.
    const bool opaque = ab == 1;
    const auto mixed = [&](double cs, double cb_pre) __attribute__((always_inline)) {
      const double cb = std::clamp((opaque ? cb_pre : cb_pre / ab) / 255, 0.0, 1.0);
      return alpha * ab * 255 * channel<mode()>(cb, cs / 255) + (1 - alpha) * cb_pre;
    };
    return rgba{mixed(c.r, below.r), mixed(c.g, below.g), mixed(c.b, below.b), ab};
  });
}

int blend_byte(blend_mode m, int backdrop, int source, int opacity) {
  const rgba below{double(backdrop), double(backdrop), double(backdrop), 1.0};
  const rgba c{double(source), double(source), double(source), 1.0};
  return int(to_byte(blend_over(m, c, opacity / 100.0, below).r));
}

}  // namespace render::style
