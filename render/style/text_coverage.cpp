#include "render/style/text_coverage.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace render::style {

coverage_raster draw_text_coverage(const QString& s, const platform::font_spec& font, int width, int height,
                                   int scale, bool& fits, int magnify, const text_layout& layout) {
  coverage_raster c;
  scale = std::clamp(scale, 1, 16);
  magnify = std::max(magnify, 1);
  c.scale = scale;
  c.width = std::max(width, 0) * scale * magnify;
  c.height = std::max(height, 0) * scale * magnify;
  c.pixels.assign(std::size_t(c.width) * std::size_t(c.height), 0);
  fits = false;
  if (width <= 0 || height <= 0) return c;

  // The source raster's place for the lines, measured as it measures.
  const text_block block = lay_out_text(s, font, layout);
  const std::optional<QPoint> origin = place_block(block, {width, height});
  if (!origin) return c;
  fits = true;

  const platform::canvas measure(1, 1);
  QFont f = platform::to_qfont(font, layout.letter_spacing);
  f.setStyleStrategy(QFont::PreferAntialias);
  const int ascent = QFontMetrics(platform::to_qfont(font), &measure.image()).ascent();
  QImage img(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
  img.setDotsPerMeterX(measure.image().dotsPerMeterX());
  img.setDotsPerMeterY(measure.image().dotsPerMeterY());
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(scale * magnify, scale * magnify);
    p.setFont(f);
    p.setPen(Qt::black);
    for (const text_line& line : block.lines)
      p.drawText(QPoint(origin->x() + line.cell.x(), origin->y() + line.cell.y() + ascent), line.text);
  }
  for (int j = 0; j < c.height; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(j));
    std::uint8_t* out = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
    for (int i = 0; i < c.width; ++i) out[i] = static_cast<std::uint8_t>(row[i] >> 24);
  }
  return c;
}

coverage_raster coverage_from_image(const QImage& image, int scale) {
  coverage_raster c;
  c.scale = std::clamp(scale, 1, 16);
  c.width = image.width();
  c.height = image.height();
  c.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
  const bool alpha = image.hasAlphaChannel();
  const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int j = 0; j < c.height; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(src.constScanLine(j));
    std::uint8_t* out = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
    for (int i = 0; i < c.width; ++i)
      out[i] = alpha ? static_cast<std::uint8_t>(row[i] >> 24) : ((row[i] & 0xFFFFFFu) == 0xC0C0C0u ? 0 : 255);
  }
  return c;
}

coverage_raster coverage_from_canvas(const platform::canvas& source) {
  coverage_raster c;
  c.width = source.width();
  c.height = source.height();
  c.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
  const std::uint32_t silver = platform::to_raw(platform::colors::silver);
  for (int j = 0; j < c.height; ++j) {
    const std::uint32_t* row = source.row(j);
    std::uint8_t* out = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
    for (int i = 0; i < c.width; ++i) out[i] = row[i] == silver ? 0 : 255;
  }
  return c;
}

}  // namespace render::style
