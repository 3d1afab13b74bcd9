#include "render/style/text_coverage.h"

#include <algorithm>
#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

namespace render::style {

namespace {

// One line's letters as outlines, its baseline's start at origin, placed as
// Qt lays the line out. Each glyph's outline is taken at the font's own em
// size, where FreeType gives the design's coordinates exactly, and scaled
// down: at the drawing size the outlines Qt hands out depend on what was
// drawn with the same face before, which made one title's coverage differ
// from one render to the next in a process. Underline and strike-out are
// drawn as the bars the font's metrics give.
QPainterPath line_outline(const QString& text, const QFont& f, QPointF origin) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  QPainterPath path;
  if (!line.isValid()) return path;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    QRawFont raw = run.rawFont();
    const qreal size = raw.pixelSize(), em = raw.unitsPerEm();
    if (size <= 0 || em <= 0) continue;
    raw.setPixelSize(em);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    // Each glyph's outline asked of the font once (a run of marks repeats
    // one glyph hundreds of times, and each ask runs its hinting).
    QHash<quint32, QPainterPath> outlines;
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
      QTransform t;
      t.translate(origin.x() + at[i].x(), origin.y() + at[i].y() - line.ascent());
      t.scale(size / em, size / em);
      auto found = outlines.constFind(glyphs[i]);
      if (found == outlines.constEnd()) found = outlines.insert(glyphs[i], raw.pathForGlyph(glyphs[i]));
      path.addPath(t.map(*found));
    }
  }
  if (f.underline() || f.strikeOut()) {
    const QFontMetricsF m(f);
    const qreal w = line.naturalTextWidth(), thick = std::max<qreal>(m.lineWidth(), 1);
    if (f.underline()) path.addRect(origin.x(), origin.y() + m.underlinePos(), w, thick);
    if (f.strikeOut()) path.addRect(origin.x(), origin.y() - m.strikeOutPos(), w, thick);
  }
  return path;
}

}  // namespace

namespace {

// The lines' letters in the strip's coordinates, placed as the source raster
// places them; none when it would refuse the text as too big.
std::optional<QPainterPath> letters_path(const QString& s, const platform::font_spec& font, int width, int height,
                                         const text_layout& layout) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const text_block block = lay_out_text(s, font, layout);
  const std::optional<QPoint> origin = place_block(block, {width, height});
  if (!origin) return std::nullopt;
  const platform::canvas measure(1, 1);
  QFont f = platform::to_qfont(font, layout.letter_spacing);
  f.setStyleStrategy(QFont::PreferAntialias);
  const int ascent = QFontMetrics(platform::to_qfont(font), &measure.image()).ascent();
  QPainterPath letters;
  for (const text_line& line : block.lines)
    letters.addPath(
        line_outline(line.text, f, QPointF(origin->x() + line.cell.x(), origin->y() + line.cell.y() + ascent)));
  letters.setFillRule(Qt::WindingFill);
  return letters;
}

}  // namespace

coverage_raster draw_text_coverage(const QString& s, const platform::font_spec& font, int width, int height,
                                   int scale, bool& fits, int magnify, const text_layout& layout) {
  coverage_raster c;
  scale = std::clamp(scale, 1, 16);
  magnify = std::max(magnify, 1);
  c.scale = scale;
  c.width = std::max(width, 0) * scale * magnify;
  c.height = std::max(height, 0) * scale * magnify;
  c.pixels.assign(std::size_t(c.width) * std::size_t(c.height), 0);
  const std::optional<QPainterPath> letters = letters_path(s, font, width, height, layout);
  fits = letters.has_value();
  if (!fits) return c;

  const platform::canvas measure(1, 1);
  QImage img(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
  img.setDotsPerMeterX(measure.image().dotsPerMeterX());
  img.setDotsPerMeterY(measure.image().dotsPerMeterY());
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale * magnify, scale * magnify);
    p.fillPath(*letters, Qt::black);
  }
  for (int j = 0; j < c.height; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(j));
    std::uint8_t* out = c.pixels.data() + std::size_t(j) * std::size_t(c.width);
    for (int i = 0; i < c.width; ++i) out[i] = static_cast<std::uint8_t>(row[i] >> 24);
  }
  return c;
}

letter_outline text_outline(const QString& s, const platform::font_spec& font, int width, int height, bool& fits,
                            int magnify, const text_layout& layout) {
  letter_outline o;
  magnify = std::max(magnify, 1);
  o.width = std::max(width, 0) * magnify;
  o.height = std::max(height, 0) * magnify;
  const std::optional<QPainterPath> letters = letters_path(s, font, width, height, layout);
  fits = letters.has_value();
  if (!fits) return o;
  // Qt flattens curves to within half a unit: the polygons are taken at 64
  // units an output pixel, so that they follow the curves to 1/128 pixel.
  // Letters that overlap stay as they are; the field keeps the sides that
  // bound the filled region.
  constexpr double fine = 64;
  for (const QPolygonF& polygon : letters->toSubpathPolygons(QTransform::fromScale(fine * magnify, fine * magnify))) {
    std::vector<outline_point> contour;
    contour.reserve(std::size_t(polygon.size()));
    for (const QPointF& q : polygon) contour.push_back({q.x() / fine, q.y() / fine});
    o.contours.push_back(std::move(contour));
  }
  return o;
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
