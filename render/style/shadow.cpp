#include "render/style/shadow.h"

#include <algorithm>

#include "platform/bands.h"
#include "render/style/blur.h"
#include "render/style/contour.h"
#include "render/style/row_scan.h"

namespace render::style {

bool shadow_map::build(level_plane cast, int width, int height, int blur, int opacity, int dx,
                       int dy, int threads, progress& p) {
  if (blur > 0) return build_blurred(std::move(cast), width, height, blur / 2.0, opacity / 100.0, dx, dy, threads, p);
  // The classic ramp's opacity as it is.
  width_ = width, height_ = height, dx_ = dx, dy_ = dy, threads_ = threads;
  map_ = std::move(cast);
  scale_ = 1.0 / 65535;
  return true;
}

bool shadow_map::build_blurred(level_plane levels, int width, int height, double sigma,
                               double opacity, int dx, int dy, int threads, progress& p) {
  width_ = width, height_ = height, dx_ = dx, dy_ = dy, threads_ = threads;
  map_ = std::move(levels);
  scale_ = opacity / 65535;
  // Cut at the strip's edges, whose margins hold the reach.
  return gaussian_blur(map_.data(), width, height, sigma, threads, p);
}

void shadow_map::shape(int contour_value) {
  const contour_kind k = contour_of(contour_value);
  shaped_.clear();
  if (k == contour_kind::linear) return;
  const double opacity = scale_ * 65535;
  shaped_.resize(65536);
  // A few milliseconds of work for some contours: on the build's threads.
  platform::run_bands(platform::bands_of(65536, threads_), [&](const platform::band& b) {
    for (int i = b.first_row; i < b.end_row; ++i) shaped_[std::size_t(i)] = contour(k, i / 65535.0) * opacity;
  });
  // Where nothing casts there is no shadow, whatever f(0) is.
  shaped_[0] = 0;
}

int shadow_map::row_view::same_until(int x, int end) const {
  const std::uint16_t v = at(x);
  int e = x + 1;
  if (!row) return end;
  // Before the kept row, zeros.
  if (e < from) {
    if (v != 0) return e;
    e = from;
  }
  if (e >= end) return end;
  if (e < to) {
    const int stop = std::min(to, end);
    e = first_other(row, e - from, stop - from, v) + from;
    if (e < stop) return e;
    if (e >= end) return end;
  }
  // Beyond it, zeros again.
  return v == 0 ? end : e;
}

int shadow_offset_x(const settings::style_params& p, int shadow_x) { return shadow_x + p.shadow_dx; }
int shadow_offset_y(const settings::style_params& p, int shadow_y) { return shadow_y + p.shadow_dy; }
int shadow_blur_radius(const settings::style_params& p) {
  return blur_reach(p.shadow_blur / 2.0);
}

}  // namespace render::style
