#include "render/style/shadow.h"

#include <cmath>

#include "render/style/style_math.h"

namespace render::style {

std::vector<std::uint32_t> blur_kernel(int blur) {
  const double sigma = blur / 2.0;
  const int radius = int(std::ceil(3 * sigma));
  std::vector<double> g(std::size_t(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    g[std::size_t(k)] = det_exp(-double(k) * k / (2 * sigma * sigma));
    total += k == 0 ? g[0] : 2 * g[std::size_t(k)];
  }
  std::vector<std::uint32_t> w(std::size_t(2 * radius + 1));
  std::int64_t sum = 0;
  for (int k = 1; k <= radius; ++k) {
    const auto v = static_cast<std::uint32_t>(g[std::size_t(k)] / total * 65536.0 + 0.5);
    w[std::size_t(radius - k)] = w[std::size_t(radius + k)] = v;
    sum += 2 * std::int64_t(v);
  }
  w[std::size_t(radius)] = static_cast<std::uint32_t>(65536 - sum);  // the rounding left over
  return w;
}

bool shadow_map::build(std::vector<std::uint16_t> cast, int width, int height, int blur, int opacity, int dx,
                       int dy, progress& p) {
  width_ = width, height_ = height, dx_ = dx, dy_ = dy;
  map_ = std::move(cast);
  scale_ = 1.0 / 65535;
  if (blur <= 0) return true;
  scale_ = opacity / 100.0 / 65535;
  const std::vector<std::uint32_t> w = blur_kernel(blur);
  const int r = int(w.size() / 2);
  const std::size_t W = std::size_t(width), H = std::size_t(height);
  // In place, one row then one column at a time through a line buffer. The
  // shadow is cut at the strip's edges, whose margins hold its reach.
  std::vector<std::uint16_t> line(std::max(W, H));
  const auto run = [&](std::uint16_t* data, std::size_t step, int n) {
    for (int i = 0; i < n; ++i) line[std::size_t(i)] = data[std::size_t(i) * step];
    for (int i = 0; i < n; ++i) {
      std::uint64_t s;
      if (i >= r && i + r < n) {
        // Away from the ends the kernel's two halves share their weights.
        const std::uint16_t* l = line.data() + i;
        s = std::uint64_t(w[std::size_t(r)]) * l[0];
        for (int k = 1; k <= r; ++k) s += std::uint64_t(w[std::size_t(r + k)]) * (std::uint32_t(l[-k]) + l[k]);
      } else {
        s = 0;
        const int k0 = std::max(-r, -i), k1 = std::min(r, n - 1 - i);
        for (int k = k0; k <= k1; ++k) s += std::uint64_t(w[std::size_t(k + r)]) * line[std::size_t(i + k)];
      }
      data[std::size_t(i) * step] = static_cast<std::uint16_t>((s + 32768) >> 16);
    }
  };
  for (std::size_t y = 0; y < H; ++y) {
    if (!p.serve()) return false;
    run(map_.data() + y * W, 1, width);
  }
  for (std::size_t x = 0; x < W; ++x) {
    if (!p.serve()) return false;
    run(map_.data() + x, W, height);
  }
  return true;
}

int shadow_offset_x(const settings::style_params& p, int shadow_x) { return shadow_x + p.shadow_dx; }
int shadow_offset_y(const settings::style_params& p, int shadow_y) { return shadow_y + p.shadow_dy; }
int shadow_blur_radius(const settings::style_params& p) {
  return p.shadow_blur > 0 ? int(std::ceil(3 * (p.shadow_blur / 2.0))) : 0;
}

}  // namespace render::style
