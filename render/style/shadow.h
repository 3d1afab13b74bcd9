// The shadow: the letters' coverage, strokes included, offset by
// (Shadow X + Shadow Dx, Shadow Y + Shadow Dy) and in the shadow colour.
//
// Blur 0 keeps the classic diffusion ramp: a covered pixel casts the ramp's
// opacity at its depth, clamp((delta + strokes - 1/2) / B, 0, 1) with B the
// diffusion width (1 when B is 0); the shadow is sharp.
// Blur above 0: the coverage blurred by a Gaussian of sigma = Blur / 2 (the
// CSS and Skia convention: blur radius = 2 sigma; blur.h says how, and how
// close to the true Gaussian), times Shadow Opacity.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "render/style/blur.h"
#include "render/style/effects.h"
#include "settings/style_params.h"

namespace render::style {

class shadow_map {
 public:
  // cast: each output pixel's casting opacity in 0..65535, rows of width.
  // Blurs it when blur > 0, on up to threads threads, serving progress as
  // gaussian_blur does, then keeps it for row(). false when progress says
  // stop.
  bool build(level_plane cast, int width, int height, int blur, int opacity, int dx, int dy,
             int threads, progress& p);
  // Any levels blurred by sigma (none when 0) at opacity (0..1), offset by
  // (dx, dy): the softer glows' maps too.
  bool build_blurred(level_plane levels, int width, int height, double sigma, double opacity, int dx,
                     int dy, int threads, progress& p);

  // Reshapes the levels by a contour (contour.h): the opacity of a level
  // becomes f(level / 65535) times Shadow Opacity (times 1 unblurred);
  // level 0, where nothing casts, stays clear. On the threads the map was
  // built on.
  void shape(int contour_value);
  // The opacity (0..1) of a level as kept (0..65535).
  double level(std::uint16_t raw) const { return shaped_.empty() ? raw * scale_ : shaped_[raw]; }
  // The kept row under output row y, and the output pixels it spans: the
  // level at output pixel (x, y) is row[x - from] for from <= x < to, 0
  // elsewhere (and everywhere when row is null).
  struct row_view {
    const std::uint16_t* row = nullptr;
    int from = 0, to = 0;
    std::uint16_t at(int x) const { return row && x >= from && x < to ? row[x - from] : 0; }
    // The first x' in x + 1..end - 1 whose value differs from at(x); end
    // when none does.
    int same_until(int x, int end) const;
  };
  row_view row(int y) const {
    const int sy = y - dy_;
    if (sy < 0 || sy >= height_) return {};
    return {map_.data() + std::size_t(sy) * std::size_t(width_), dx_, dx_ + width_};
  }

 private:
  level_plane map_;
  int width_ = 0, height_ = 0, dx_ = 0, dy_ = 0;
  int threads_ = 1;
  double scale_ = 0;
  std::vector<double> shaped_;  // per level, with a contour
};

// The shadow's offset, and how far the blur spreads it.
int shadow_offset_x(const settings::style_params& p, int shadow_x);
int shadow_offset_y(const settings::style_params& p, int shadow_y);
int shadow_blur_radius(const settings::style_params& p);

// The shadow as a layer, at the bottom of the stack: a raster of the
// coverage (cast_shadow in style_pass.cpp builds it), read at each pixel as
// pixel_context::shadow (its colour blended with the background by Shadow
// Blend). Along delta it reads the classic ramp's depth
// inside the letters (the diffusion width) when it casts.
class shadow_layer {
 public:
  static constexpr settings::effect_group group = settings::effect_group::shadow;
  static constexpr delta_side side = delta_side::anywhere;

  explicit shadow_layer(const effect_setup& s) : inside_(double(s.in.diffusion_width) + 1) {
    if (!s.in.shadowing) return;
    // Beyond the strokes by the blur's reach, moved by the offset.
    const settings::style_params& p = s.in.style;
    const int m = int(std::ceil(s.stroke_total)) + shadow_blur_radius(p) + 1;
    const int dx = shadow_offset_x(p, s.in.shadow_x), dy = shadow_offset_y(p, s.in.shadow_y);
    margins_ = {m - dx, m - dy, m + dx, m + dy};
  }

  effect_traits traits() const {
    effect_traits t;
    t.on = true;
    t.reads_shadow = true;
    t.inside = inside_;
    t.margins = margins_;
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double, const pixel_context& c) const { v = c.shadow; }

 private:
  double inside_;
  style_margins margins_;  // none when the letters cast no shadow
};

}  // namespace render::style
