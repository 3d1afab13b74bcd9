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

#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "settings/style_params.h"

namespace render::style {

class shadow_map {
 public:
  // cast: each output pixel's casting opacity in 0..65535, rows of width.
  // Blurs it when blur > 0, on up to threads threads, serving progress as
  // gaussian_blur does, then keeps it for row(). false when progress says
  // stop.
  bool build(std::vector<std::uint16_t> cast, int width, int height, int blur, int opacity, int dx, int dy,
             int threads, progress& p);

  // Reshapes the levels by a contour (contour.h): the opacity of a level
  // becomes f(level / 65535) times Shadow Opacity (times 1 unblurred);
  // level 0, where nothing casts, stays clear.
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
  std::vector<std::uint16_t> map_;
  int width_ = 0, height_ = 0, dx_ = 0, dy_ = 0;
  double scale_ = 0;
  std::vector<double> shaped_;  // per level, with a contour
};

// The shadow's offset, and how far the blur spreads it.
int shadow_offset_x(const settings::style_params& p, int shadow_x);
int shadow_offset_y(const settings::style_params& p, int shadow_y);
int shadow_blur_radius(const settings::style_params& p);

}  // namespace render::style
