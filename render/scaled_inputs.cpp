/*
 * Enlarges a style pass's inputs by a whole factor: lengths are multiplied, while canvases and
 * coverage grow by repeating samples, without interpolation. Coverage first spends the resolution
 * it already has, so it may keep its size and only lower its scale. The swatches are magnified
 * before scale_inputs, which stores pointers to them.
 */
#include "render/scaled_inputs.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace render {

settings::style_params scaled_style(const settings::style_params& p, int n) {
  settings::style_params s = p;
  for (const settings::style_row& row : settings::style_rows())
    if (row.unit == settings::style_unit::px && row.scaling == settings::style_scaling::style)
      row.set(s, row.value(s) * n);
  return s;
}

platform::canvas magnified(const platform::canvas& c, int n) {
  n = std::max(n, 1);
  platform::canvas big(c.width() * n, c.height() * n);
  for (int y = 0; y < c.height(); ++y) {
    const std::uint32_t* src = c.row(y);
    std::uint32_t* first = big.row(y * n);
    for (int x = 0; x < c.width(); ++x) std::fill_n(first + std::ptrdiff_t(x) * n, n, src[x]);
    // The band's first row is complete by now, so the other n - 1 rows copy it whole, at 4 bytes a
    // pixel.
    for (int k = 1; k < n; ++k) std::memcpy(big.row(y * n + k), first, std::size_t(big.width()) * 4);
  }
  return big;
}

namespace {

// How many times each sample repeats, and the scale that results.
void magnification(const style::coverage_raster& c, int n, int& repeat, int& scale) {
  n = std::max(n, 1);
  // With n = 6 and scale 4, g is 2: samples repeat 3 times each way at scale 2. With n = 2 and
  // scale 4, repeat is 1 and the scale drops to 2.
  const int g = std::gcd(n, std::max(c.scale, 1));
  repeat = n / g;
  scale = std::max(c.scale, 1) / g;
}

}  // namespace

qint64 magnified_samples(const style::coverage_raster& c, int n) {
  int repeat = 1, scale = 1;
  magnification(c, n, repeat, scale);
  // Widening before the first product keeps a large count from overflowing int.
  return qint64(c.width) * repeat * qint64(c.height) * repeat;
}

style::coverage_raster magnified(const style::coverage_raster& c, int n) {
  int repeat = 1, scale = 1;
  magnification(c, n, repeat, scale);
  style::coverage_raster big;
  big.scale = scale;
  big.width = c.width * repeat;
  big.height = c.height * repeat;
  if (repeat == 1) {
    big.pixels = c.pixels;
    return big;
  }
  big.pixels.resize(std::size_t(big.width) * std::size_t(big.height));
  for (int y = 0; y < c.height; ++y) {
    const std::uint8_t* src = c.pixels.data() + std::size_t(y) * std::size_t(c.width);
    std::uint8_t* first = big.pixels.data() + std::size_t(y) * repeat * std::size_t(big.width);
    for (int x = 0; x < c.width; ++x) std::memset(first + std::size_t(x) * repeat, src[x], std::size_t(repeat));
    for (int k = 1; k < repeat; ++k) std::memcpy(first + std::size_t(k) * big.width, first, std::size_t(big.width));
  }
  return big;
}

void scale_inputs(style::style_inputs& in, int n, const platform::canvas& inside, const platform::canvas& outside) {
  // The lengths are multiplied in place, so a second call on the same inputs would compound the
  // factor.
  in.outside_width *= n;
  in.transition_width *= n;
  in.max_edge_width *= n;
  in.shadow_x *= n;
  in.shadow_y *= n;
  in.diffusion_width *= n;
  in.anchor_x *= n;
  in.anchor_y *= n;
  for (auto [fill, swatch] : {std::pair{&in.inside, &inside}, std::pair{&in.outside, &outside}}) {
    fill->bitmap = swatch;
    fill->tile_width *= n;
    fill->tile_height *= n;
  }
  in.style = scaled_style(in.style, n);
}

}  // namespace render
