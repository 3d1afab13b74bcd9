#include "render/style/inner_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/large_pages.h"
#include "render/style/blur.h"
#include "render/style/grow.h"
#include "render/style/rows.h"
#include "render/style/style_math.h"

namespace render::style {

namespace {

// The plane's level at (fx, fy) in pixel-centre coordinates (pixel (x, y)
// at (x, y)), bilinear between the four centres around it, 0 beyond.
double bilinear(const std::vector<std::uint16_t>& plane, int w, int h, double fx, double fy) {
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  const int ix = int(x0), iy = int(y0);
  const auto at = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
    return plane[std::size_t(y) * std::size_t(w) + std::size_t(x)];
  };
  const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
  const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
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
  if (shadow_on_) {
    if (!grown_coverage(field, choke_, smooth, false, threads, p, shadow_)) return false;
    // Offset by (dx, dy) in place: pixel p takes the eroded letters at p - d,
    // rows taken in the order that reads each before it is written over.
    if (!p.serve()) return false;
    for (int k = 0; k < h; ++k) {
      const int y = dy_ > 0 ? h - 1 - k : k, sy = y - dy_;
      std::uint16_t* row = shadow_.data() + std::size_t(y) * std::size_t(w);
      if (sy < 0 || sy >= h) {
        std::fill(row, row + w, std::uint16_t(0));
        continue;
      }
      const std::uint16_t* src = shadow_.data() + std::size_t(sy) * std::size_t(w);
      const int x0 = std::clamp(dx_, 0, w), x1 = std::clamp(w + dx_, 0, w);
      if (x0 < x1) std::memmove(row + x0, src + (x0 - dx_), std::size_t(x1 - x0) * sizeof(std::uint16_t));
      std::fill(row, row + x0, std::uint16_t(0));
      std::fill(row + x1, row + w, std::uint16_t(0));
    }
    if (!gaussian_blur(shadow_.data(), w, h, shadow_sigma_, threads, p)) return false;
    for (std::uint16_t& v : shadow_) v = static_cast<std::uint16_t>(65535 - v);
  }
  if (satin_on_) {
    std::vector<std::uint16_t> cover;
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
    if (invert_)
      for (std::uint16_t& v : satin_) v = static_cast<std::uint16_t>(65535 - v);
  }
  return true;
}

}  // namespace render::style
