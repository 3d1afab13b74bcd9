#include "render/style/inner_layers.h"

#include <algorithm>
#include <cmath>

#include "platform/large_pages.h"
#include "render/style/blur.h"
#include "render/style/grow.h"
#include "render/style/rows.h"
#include "render/style/style_math.h"

namespace render::style {

namespace {

// The plane's level at (fx, fy) in pixel-centre coordinates (pixel (x, y)
// at (x, y)), bilinear between the four centres around it, 0 beyond.
double bilinear(const level_plane& plane, int w, int h, double fx, double fy) {
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  const int ix = int(x0), iy = int(y0);
  double v[4];  // (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1)
  if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
    const std::uint16_t* top = plane.data() + std::size_t(iy) * std::size_t(w) + std::size_t(ix);
    v[0] = top[0], v[1] = top[1], v[2] = top[w], v[3] = top[w + 1];
  } else {
    for (int k = 0; k < 4; ++k) {
      const int x = ix + k % 2, y = iy + k / 2;
      v[k] = x < 0 || y < 0 || x >= w || y >= h ? 0.0 : plane[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
  }
  const double top = v[0] * (1 - tx) + v[1] * tx;
  const double bottom = v[2] * (1 - tx) + v[3] * tx;
  return top * (1 - ty) + bottom * ty;
}

}  // namespace

inner_layers::inner_layers(const settings::style_params& p) {
  shadow_on_ = p.inner_shadow_size > 0 && p.inner_shadow_opacity > 0;
  if (shadow_on_) {
    choke_ = p.inner_shadow_size * p.inner_shadow_choke / 100.0;
    shadow_sigma_ = (p.inner_shadow_size - choke_) / 3;
    dx_ = p.inner_shadow_dx, dy_ = p.inner_shadow_dy;
  }
  satin_on_ = p.satin_size > 0 && p.satin_opacity > 0;
  if (satin_on_) {
    satin_sigma_ = p.satin_size / 3.0;
    ux_ = det_cos_deg(p.satin_angle) * p.satin_distance;
    uy_ = -det_sin_deg(p.satin_angle) * p.satin_distance;
    invert_ = p.satin_invert != 0;
  }
}

bool inner_layers::build(const signed_distance& field, bool smooth, int threads, progress& p) {
  width_ = field.width(), height_ = field.height();
  const int w = width_, h = height_;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  // 65535 - v for every level, rows on the threads.
  const auto invert = [&](level_plane& plane) {
    return for_each_row(h, threads, p, [&](int y) {
      std::uint16_t* row = plane.data() + std::size_t(y) * std::size_t(w);
      for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint16_t>(65535 - row[x]);
    });
  };
  if (shadow_on_) {
    // Pixel p takes the eroded letters at p - d.
    if (!grown_coverage(field, choke_, smooth, false, threads, p, shadow_, dx_, dy_)) return false;
    if (!gaussian_blur(shadow_.data(), w, h, shadow_sigma_, threads, p)) return false;
    if (!invert(shadow_)) return false;
  }
  if (satin_on_) {
    level_plane cover;
    if (!grown_coverage(field, 0, smooth, false, threads, p, cover)) return false;
    platform::reserve_large(satin_, n);
    satin_.assign(n, 0);
    // A pixel farther than D + 1 from the outline has both samples on its
    // own side, wholly in or out: no difference. (Beyond the field's reach
    // its delta understates the distance, so the test only ever keeps more.)
    const double far = std::hypot(ux_, uy_) + 1;
    const auto differ = [&](int y) {
      std::uint16_t* dst = satin_.data() + std::size_t(y) * std::size_t(w);
      const float* deltas = field.deltas(y);
      for (int x = 0; x < w; ++x) {
        if (std::fabs(deltas[x]) > far) continue;
        const double a = bilinear(cover, w, h, x - ux_, y - uy_), b = bilinear(cover, w, h, x + ux_, y + uy_);
        dst[x] = static_cast<std::uint16_t>(std::min(std::fabs(a - b), 65535.0) + 0.5);
      }
    };
    if (!for_each_row(h, threads, p, differ)) return false;
    if (!gaussian_blur(satin_.data(), w, h, satin_sigma_, threads, p)) return false;
    if (invert_ && !invert(satin_)) return false;
  }
  return true;
}

}  // namespace render::style
