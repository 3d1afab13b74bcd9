/*
 * Gives a finished render an alpha channel, using the source to tell what is text and the painted
 * colour to tell how strong a shadow is. transparent_image gets the steps from shadow_ramp once
 * and then classifies the pixels one by one. The rows of source are read over target's width and
 * height, so source must be at least as large, and params must be those of the render.
 */
#include "cli/transparency.h"

#include <vector>

#include "render/color_ramp.h"

namespace cli {

namespace {

struct shadow_step {
  std::uint32_t raw;  // the painted pixel
  int alpha;
};

// Every colour the pass can paint a shadow pixel in, with its opacity.
std::vector<shadow_step> shadow_ramp(const render::render_inputs& p) {
  const int b = render::diffusion_width(p.diffusion, p.diffusion_max, p.max_edge_width);
  if (b == 0) return {{platform::to_raw(platform::resolve(p.shadow_color)), 255}};
  std::vector<shadow_step> ramp;
  // The opacity is rounded to the nearest by adding half the divisor: with b = 4 the five steps
  // get 0, 64, 128, 191 and 255.
  for (int s = 1; s <= b + 1; ++s)
    ramp.push_back({platform::to_raw(render::blend_colors(p.background_color, p.shadow_color, s, b)),
                    (510 * (s - 1) + b) / (2 * b)});
  return ramp;
}

}  // namespace

QImage transparent_image(const platform::canvas& source, const platform::canvas& target,
                         const render::render_inputs& params) {
  const std::vector<shadow_step> ramp = shadow_ramp(params);
  const std::uint32_t shadow_rgb = ramp.back().raw & 0xFFFFFFu;
  const std::uint32_t background = platform::to_raw(platform::resolve(params.background_color));
  const std::uint32_t silver = platform::to_raw(platform::colors::silver);

  QImage out(target.width(), target.height(), QImage::Format_ARGB32);
  for (int y = 0; y < target.height(); ++y) {
    const std::uint32_t* src = source.row(y);
    const std::uint32_t* painted = target.row(y);
    auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < target.width(); ++x) {
      const std::uint32_t c = painted[x];
      // Tested first, so that text painted in the background colour stays opaque.
      if (src[x] != silver) {
        dst[x] = c | 0xFF000000u;
      } else if (c == background) {
        dst[x] = c & 0xFFFFFFu;
      } else {
        // Only a shadow paints over background; a colour off the ramp
        // cannot arise and would stay as painted.
        std::uint32_t argb = c | 0xFF000000u;
        for (const shadow_step& s : ramp)
          if (s.raw == c) {
            argb = shadow_rgb | std::uint32_t(s.alpha) << 24;
            break;
          }
        dst[x] = argb;
      }
    }
  }
  return out;
}

}  // namespace cli
