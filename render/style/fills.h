// The letters' fills: a plain colour, a tiled bitmap sampled as the classic
// pass samples its swatch, or the gradient (gradient.h).
#pragma once

#include "platform/canvas.h"
#include "render/style/gradient.h"
#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

// One area's fill. With a bitmap, pixel (x, y) takes the swatch's pixel
// ((x - anchor_x) mod tile_width, (y - anchor_y) mod tile_height); the
// swatch is not owned and must outlive the pass.
struct fill_source {
  bgr_color color = 0;
  const platform::canvas* bitmap = nullptr;
  int tile_width = 1, tile_height = 1;  // 1 and up
};

// The colour of an area's fill at output pixel (x, y).
bgr_color sample_fill(const fill_source& f, int x, int y, int anchor_x, int anchor_y);

// sample_fill along one row, read at x that never decrease: the tile's
// column followed as x moves, and a fill of one colour (plain, or a swatch
// of one colour over its tile) read without looking.
class fill_row {
 public:
  fill_row(const fill_source& f, int y, int anchor_x, int anchor_y);
  // Whether every x gives the same colour.
  bool one_color() const { return one_; }
  bgr_color at(int x) {
    if (one_) return color_;
    if (x != x_) {
      u_ += x - x_;
      x_ = x;
      if (u_ >= tw_) u_ %= tw_;
    }
    const bgr_color c = f_.bitmap->pixel(u_, v_);
    return c == platform::colors::invalid ? f_.color : c & 0xFFFFFF;
  }

 private:
  const fill_source& f_;
  bool one_ = false;
  bgr_color color_ = 0;
  int tw_ = 1, u_ = 0, v_ = 0, x_ = 0;
};

}  // namespace render::style
