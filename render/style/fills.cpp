/*
 * Finds a fill's colour at a pixel, either singly or along a row whose tile position is worked out
 * once and then advanced. Both ways wrap the offset from the anchor into the tile, and fall back
 * to the plain colour where the swatch's pixel is invalid.
 */
#include "render/style/fills.h"

#include <algorithm>

namespace render::style {

bgr_color sample_fill(const fill_source& f, int x, int y, int anchor_x, int anchor_y) {
  if (!f.bitmap) return f.color;
  const int tw = std::max(f.tile_width, 1), th = std::max(f.tile_height, 1);
  int u = (x - anchor_x) % tw, v = (y - anchor_y) % th;
  // The remainder keeps the dividend's sign: an offset of -3 in a tile of 8 gives -3, moved here
  // to 5.
  if (u < 0) u += tw;
  if (v < 0) v += th;
  const bgr_color c = f.bitmap->pixel(u, v);
  return c == platform::colors::invalid ? f.color : c & 0xFFFFFF;
}

fill_row::fill_row(const fill_source& f, int y, int anchor_x, int anchor_y) : f_(f) {
  if (!f.bitmap) {
    one_ = true, color_ = f.color;
    return;
  }
  tw_ = std::max(f.tile_width, 1);
  const int th = std::max(f.tile_height, 1);
  // The column for x = 0, matching the x_ that at() starts from.
  u_ = (0 - anchor_x) % tw_;
  if (u_ < 0) u_ += tw_;
  v_ = (y - anchor_y) % th;
  if (v_ < 0) v_ += th;
  // One colour over the row of the tile the row reads: every x gives it.
  const auto at_u = [&](int u) {
    const bgr_color c = f.bitmap->pixel(u, v_);
    return c == platform::colors::invalid ? f.color : c & 0xFFFFFF;
  };
  color_ = at_u(0);
  one_ = true;
  for (int u = 1; u < tw_ && one_; ++u) one_ = at_u(u) == color_;
}

}  // namespace render::style
