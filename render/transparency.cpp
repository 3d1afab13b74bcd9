/*
 * Turns finished renders into images and finds the title within them. transparent_image compares
 * the source raster with the painted strip pixel by pixel and looks shadow colours up in a ramp
 * rebuilt from the render's inputs, so it needs the same inputs the strip was painted with.
 * style_image copies a style pass's ready pixels. title_crop builds on title_bounds, which goes by
 * alpha alone.
 */
#include "render/transparency.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/color_ramp.h"

namespace render {

namespace {

struct shadow_step {
  std::uint32_t raw;  // the painted pixel
  int alpha;
};

// Every colour the pass can paint a shadow pixel in, with its opacity.
std::vector<shadow_step> shadow_ramp(const render_inputs& p) {
  const int b = diffusion_width(p.diffusion, p.diffusion_max, p.max_edge_width);
  // Without diffusion there is one opaque step; returning here also keeps b = 0 out of the
  // division below.
  if (b == 0) return {{platform::to_raw(platform::resolve(p.shadow_color)), 255}};
  std::vector<shadow_step> ramp;
  // Adding b before dividing by 2b rounds to nearest: b = 4 gives opacities 0, 64, 128, 191 and
  // 255.
  for (int s = 1; s <= b + 1; ++s)
    ramp.push_back({platform::to_raw(blend_colors(p.background_color, p.shadow_color, s, b)),
                    (510 * (s - 1) + b) / (2 * b)});
  return ramp;
}

}  // namespace

QImage transparent_image(const platform::canvas& source, const platform::canvas& target,
                         const render_inputs& params) {
  const std::vector<shadow_step> ramp = shadow_ramp(params);
  const std::uint32_t shadow_rgb = ramp.back().raw & 0xFFFFFFu;
  const std::uint32_t background = platform::to_raw(platform::resolve(params.background_color));
  const std::uint32_t silver = platform::to_raw(platform::colors::silver);

  QImage out(target.width(), target.height(), QImage::Format_ARGB32);
  for (int y = 0; y < target.height(); ++y) {
    // The loops follow target's size, so source must be at least as large.
    const std::uint32_t* src = source.row(y);
    const std::uint32_t* painted = target.row(y);
    auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < target.width(); ++x) {
      const std::uint32_t c = painted[x];
      // The source is asked first, so a text pixel painted in the background colour still comes
      // out opaque.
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

QImage style_image(const style::style_output& out, bool transparent) {
  const style::style_pixels& pixels = transparent ? out.argb : out.rgb;
  // The empty() test catches a 0 x 0 output, whose sizes would agree.
  if (pixels.size() != std::size_t(out.width) * std::size_t(out.height) || pixels.empty()) return QImage();
  QImage image(out.width, out.height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(image.scanLine(y), pixels.data() + std::size_t(y) * out.width, std::size_t(out.width) * 4);
  return image;
}

QRect title_bounds(const QImage& transparent) {
  if (!transparent.hasAlphaChannel()) return transparent.rect();
  const QImage argb = transparent.format() == QImage::Format_ARGB32
                          ? transparent
                          : transparent.convertToFormat(QImage::Format_ARGB32);
  int left = argb.width(), right = -1, top = -1, bottom = -1;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    int x = 0;
    while (x < argb.width() && (row[x] >> 24) == 0) ++x;
    // A row that passes this has a visible pixel, which is what stops the backward scan below.
    if (x == argb.width()) continue;
    int last = argb.width() - 1;
    while ((row[last] >> 24) == 0) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return QRect();
  // Both corners are inclusive: left 3 and right 5 make a width of 3.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect title_crop(const QImage& transparent) {
  const QRect bounds = title_bounds(transparent);
  // Growing a null rectangle by the margin would leave an 8 x 8 corner of the picture instead of
  // the whole.
  if (bounds.isNull()) return transparent.rect();
  return bounds.adjusted(-title_margin, -title_margin, title_margin, title_margin) & transparent.rect();
}

}  // namespace render
