#include "render/style/color_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "render/style/signed_distance.h"

namespace render::style {

bool is_color_font(const QRawFont& font) {
  for (const char* table : {"CBLC", "sbix", "COLR"})
    if (!font.fontTable(table).isEmpty()) return true;
  return false;
}

namespace {

// A colour glyph's colours: its box in output pixels and, over it, the mean
// of its drawing's premultiplied pixels (0xAARRGGBB) under each.
struct glyph_tile {
  QRect box;
  std::vector<std::uint32_t> argb;
};

// The sub-pixels a side of an output pixel a glyph of size output pixels
// is drawn with: 4 up to a size of 128, fewer above, so that its drawing
// stays near 1536 pixels a side; its silhouette is traced from them.
int fineness(double size) { return std::clamp(int(512 / std::max(size, 1.0)), 1, 4); }

// The glyph drawn alone with a black pen at size output pixels, k times
// the output's resolution, its origin at (origin - box's corner) * k. Qt
// draws a colour glyph only up to a size near 256 pixels (larger ones as
// their outline, which is empty): one larger is drawn at most_drawn pixels
// and its drawing enlarged smoothly (an emoji's bitmaps are smaller still).
QImage draw_glyph(const placed_glyph& g, double size, QPointF origin, QRect box, int k) {
  constexpr double most_drawn = 192;
  const double f = std::min(1.0, most_drawn / (size * k));  // the drawing's scale to the image's
  QImage img(box.width() * k, box.height() * k, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QImage drawn = f < 1 ? QImage(int(std::ceil(img.width() * f)), int(std::ceil(img.height() * f)),
                                QImage::Format_ARGB32_Premultiplied)
                       : img;
  if (f < 1) drawn.fill(Qt::transparent);
  QRawFont font = g.font;
  font.setPixelSize(size * k * f);
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes({g.index});
  run.setPositions({(origin - QPointF(box.topLeft())) * (k * f)});
  {
    QPainter p(&drawn);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::black);
    p.drawGlyphRun(QPointF(0, 0), run);
  }
  if (f == 1) return drawn;
  QPainter p(&img);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRectF(0, 0, drawn.width() / f, drawn.height() / f), drawn);
  return img;
}

// Whether the drawing shows ink, and a colour other than black.
void look_at(const QImage& img, bool& ink, bool& colour) {
  ink = colour = false;
  for (int j = 0; j < img.height() && !colour; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(j));
    for (int i = 0; i < img.width(); ++i) {
      ink = ink || row[i] >> 24;
      colour = colour || (row[i] & 0xFFFFFFu);
    }
  }
}

// The silhouette: the drawing's opacity as coverage, traced, in output
// pixels.
void add_silhouette(const QImage& img, QRect box, int k, letter_outline& o) {
  coverage_raster c;
  c.width = img.width(), c.height = img.height(), c.scale = k;
  c.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
  for (int j = 0; j < c.height; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(j));
    std::uint8_t* out = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
    for (int i = 0; i < c.width; ++i) out[i] = static_cast<std::uint8_t>(row[i] >> 24);
  }
  for (std::vector<outline_point>& contour : signed_distance::traced_contours(c)) {
    for (outline_point& q : contour) q.x += box.x(), q.y += box.y();
    o.contours.push_back(std::move(contour));
  }
  o.counts.resize(o.contours.size(), 1);
}

// The drawing's mean over each output pixel, cut to the pixels with any.
glyph_tile tile_of(const QImage& img, QRect box, int k) {
  glyph_tile t;
  std::vector<std::uint32_t> all(std::size_t(box.width()) * std::size_t(box.height()));
  const unsigned n = unsigned(k * k);
  int x0 = box.width(), y0 = box.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) {
      unsigned sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < k; ++j) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y * k + j));
        for (int i = 0; i < k; ++i)
          for (int c = 0; c < 4; ++c) sum[c] += row[x * k + i] >> (8 * c) & 0xFF;
      }
      std::uint32_t v = 0;
      for (int c = 0; c < 4; ++c) v |= (sum[c] + n / 2) / n << (8 * c);
      all[std::size_t(y) * std::size_t(box.width()) + std::size_t(x)] = v;
      if (v >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = y;
    }
  if (x1 < 0) return t;
  t.box = QRect(box.x() + x0, box.y() + y0, x1 - x0 + 1, y1 - y0 + 1);
  t.argb.reserve(std::size_t(t.box.width()) * std::size_t(t.box.height()));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) t.argb.push_back(all[std::size_t(y) * std::size_t(box.width()) + std::size_t(x)]);
  return t;
}

// The tiles over one another, in the title's order, each premultiplied
// colour over those before it; then each pixel's straight colour.
glyph_colors colors_of(const std::vector<glyph_tile>& tiles) {
  glyph_colors out;
  QRect all;
  for (const glyph_tile& t : tiles) all |= t.box;
  if (all.isEmpty()) return out;
  out.x = all.x(), out.y = all.y(), out.width = all.width(), out.height = all.height();
  std::vector<std::uint32_t> argb(std::size_t(out.width) * std::size_t(out.height), 0);
  for (const glyph_tile& t : tiles)
    for (int y = 0; y < t.box.height(); ++y)
      for (int x = 0; x < t.box.width(); ++x) {
        const std::uint32_t s = t.argb[std::size_t(y) * std::size_t(t.box.width()) + std::size_t(x)];
        std::uint32_t& d = argb[std::size_t(t.box.y() - out.y + y) * std::size_t(out.width) +
                                std::size_t(t.box.x() - out.x + x)];
        const unsigned keep = 255 - (s >> 24);
        std::uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
          v |= std::min(255u, (s >> (8 * c) & 0xFF) + ((d >> (8 * c) & 0xFF) * keep + 127) / 255) << (8 * c);
        d = v;
      }
  out.pixels.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const unsigned a = argb[i] >> 24;
    if (a == 0) continue;
    const auto straight = [&](int c) { return std::min(255u, ((argb[i] >> (8 * c) & 0xFF) * 255 + a / 2) / a); };
    out.pixels[i] = a << 24 | straight(0) << 16 | straight(1) << 8 | straight(2);
  }
  return out;
}

}  // namespace

std::vector<bool> add_color_glyphs(const std::vector<placed_glyph>& glyphs, int magnify, letter_outline& o) {
  std::vector<bool> taken(glyphs.size(), false);
  std::vector<glyph_tile> tiles;
  const QRect output(0, 0, o.width, o.height);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const placed_glyph& g = glyphs[i];
    const double size = g.font.pixelSize() * magnify;
    const QPointF origin = g.origin * magnify;
    // Room for any glyph of the font: an em before its origin, two after
    // and above it, one below.
    const QRect box = QRect(int(std::floor(origin.x() - size)), int(std::floor(origin.y() - 2 * size)),
                            int(std::ceil(3 * size)) + 1, int(std::ceil(3 * size)) + 1) &
                      output;
    bool ink = false, colour = false;
    QImage img;
    const int k = fineness(size);
    if (!box.isEmpty()) {
      img = draw_glyph(g, size, origin, box, k);
      look_at(img, ink, colour);
    }
    if (!ink || (!colour && !g.outline.isEmpty())) continue;
    taken[i] = true;
    add_silhouette(img, box, k, o);
    glyph_tile t = tile_of(img, box, k);
    if (!t.box.isEmpty()) tiles.push_back(std::move(t));
  }
  o.colors = colors_of(tiles);
  return taken;
}

}  // namespace render::style
