#include "render/style/text_coverage.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include "render/style/color_glyphs.h"

namespace render::style {

namespace {

// A part of the letters (a glyph at its place, or the bars of underline and
// strike-out) and how many times the text draws it there.
struct letter_piece {
  QPainterPath path;
  int count = 1;
};

// A glyph's outline at its font's em size, kept for the process: a font
// hands it out by running the glyph's hinting program, the dearest part of
// a small title's outline. Kept by what decides it: the face (its names,
// weight, style and header table, which holds the file's checksum and
// dates), the font asked for (its synthetic bold, slant and stretch) and
// the glyph. Forgotten all at once past a few thousand glyphs.
class glyph_outlines {
 public:
  QPainterPath of(const QRawFont& em_font, const QString& face, quint32 glyph) {
    const QString key = face + QLatin1Char('#') + QString::number(glyph);
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      const auto found = paths_.constFind(key);
      if (found != paths_.constEnd()) return *found;
    }
    QPainterPath path = em_font.pathForGlyph(glyph);
    const std::lock_guard<std::mutex> hold(mutex_);
    if (paths_.size() >= 4096) paths_.clear();
    paths_.insert(key, path);
    return path;
  }

 private:
  std::mutex mutex_;
  QHash<QString, QPainterPath> paths_;
};

glyph_outlines& kept_outlines() {
  static glyph_outlines kept;
  return kept;
}

// What names the face of raw, drawn for the font f, among all faces.
QString face_key(const QRawFont& raw, const QFont& f) {
  return f.toString() + QLatin1Char('|') + raw.familyName() + QLatin1Char('|') + raw.styleName() +
         QLatin1Char('|') + QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style())) +
         QLatin1Char('|') + QString::fromLatin1(raw.fontTable("head").toHex());
}

// One line's letters as outlines, its baseline's start at origin, placed as
// Qt lays the line out, into pieces: one a glyph's place, counted as many
// times as the line draws that glyph there (a run of stacked marks draws
// one mark hundreds of times over at one place). Each glyph's outline is
// taken at the font's own em size, where FreeType gives the design's
// coordinates exactly, and scaled down: at the drawing size the outlines Qt
// hands out depend on what was drawn with the same face before, which made
// one title's coverage differ from one render to the next in a process.
// Underline and strike-out are drawn as the bars the font's metrics give.
// The glyphs of a colour font (color_glyphs.h) go to colored, their
// outlines with them, not to the pieces.
void line_outline(const QString& text, const QFont& f, QPointF origin, std::vector<letter_piece>& pieces,
                  std::vector<placed_glyph>& colored) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    QRawFont raw = run.rawFont();
    const qreal size = raw.pixelSize(), em = raw.unitsPerEm();
    if (size <= 0 || em <= 0) continue;
    const QString face = face_key(raw, f);
    const QRawFont drawn = raw;
    const bool colour = is_color_font(raw);
    raw.setPixelSize(em);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    // The run's pieces so far by glyph and place, and its glyphs' outlines.
    std::map<std::tuple<quint32, qreal, qreal>, std::size_t> placed;
    QHash<quint32, QPainterPath> outlines;
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
      const qreal x = origin.x() + at[i].x(), y = origin.y() + at[i].y() - line.ascent();
      const std::tuple<quint32, qreal, qreal> place{glyphs[i], x, y};
      if (const auto same = placed.find(place); same != placed.end()) {
        ++pieces[same->second].count;
        continue;
      }
      QTransform t;
      t.translate(x, y);
      t.scale(size / em, size / em);
      auto found = outlines.constFind(glyphs[i]);
      if (found == outlines.constEnd()) found = outlines.insert(glyphs[i], kept_outlines().of(raw, face, glyphs[i]));
      if (colour) {
        colored.push_back({drawn, glyphs[i], {x, y}, t.map(*found)});
        continue;
      }
      placed.emplace(place, pieces.size());  // filed as its piece is made
      pieces.push_back({t.map(*found), 1});
    }
  }
  if (f.underline() || f.strikeOut()) {
    const QFontMetricsF m(f);
    const qreal w = line.naturalTextWidth(), thick = std::max<qreal>(m.lineWidth(), 1);
    QPainterPath bars;
    if (f.underline()) bars.addRect(origin.x(), origin.y() + m.underlinePos(), w, thick);
    if (f.strikeOut()) bars.addRect(origin.x(), origin.y() - m.strikeOutPos(), w, thick);
    pieces.push_back({bars, 1});
  }
}

}  // namespace

namespace {

// The lines' letters in the strip's coordinates, placed as the source raster
// places them, as pieces (line_outline), but for the glyphs of colour
// fonts, which go to colored; none when it would refuse the text as too big.
std::optional<std::vector<letter_piece>> letters_pieces(const QString& s, const platform::font_spec& font, int width,
                                                         int height, const text_layout& layout,
                                                         std::vector<placed_glyph>& colored) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const text_block block = lay_out_text(s, font, layout);
  const std::optional<QPoint> origin = place_block(block, {width, height});
  if (!origin) return std::nullopt;
  const platform::canvas measure(1, 1);
  QFont f = platform::to_qfont(font, layout.letter_spacing);
  f.setStyleStrategy(QFont::PreferAntialias);
  const int ascent = QFontMetrics(platform::to_qfont(font), &measure.image()).ascent();
  std::vector<letter_piece> pieces;
  for (const text_line& line : block.lines)
    line_outline(line.text, f, QPointF(origin->x() + line.cell.x(), origin->y() + line.cell.y() + ascent), pieces,
                 colored);
  return pieces;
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
  std::vector<placed_glyph> colored;
  const std::optional<std::vector<letter_piece>> pieces = letters_pieces(s, font, width, height, layout, colored);
  fits = pieces.has_value();
  if (!fits) return c;
  // Every piece as many times as it is drawn: stacked antialiased edges
  // add up.
  QPainterPath letters;
  for (const letter_piece& piece : *pieces)
    for (int k = 0; k < piece.count; ++k) letters.addPath(piece.path);
  for (const placed_glyph& g : colored) letters.addPath(g.outline);
  letters.setFillRule(Qt::WindingFill);

  const platform::canvas measure(1, 1);
  QImage img(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
  img.setDotsPerMeterX(measure.image().dotsPerMeterX());
  img.setDotsPerMeterY(measure.image().dotsPerMeterY());
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale * magnify, scale * magnify);
    p.fillPath(letters, Qt::black);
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
  std::vector<placed_glyph> colored;
  const std::optional<std::vector<letter_piece>> pieces = letters_pieces(s, font, width, height, layout, colored);
  fits = pieces.has_value();
  if (!fits) return o;
  // Qt flattens curves to within half a unit: the polygons are taken at 64
  // units an output pixel, so that they follow the curves to 1/128 pixel.
  // Each piece is flattened once, whatever its count: a curve's points
  // depend on its own control points alone. Letters that overlap stay as
  // they are; the field keeps the sides that bound the filled region.
  constexpr double fine = 64;
  const QTransform to_fine = QTransform::fromScale(fine * magnify, fine * magnify);
  const auto flatten = [&](const QPainterPath& path, int count) {
    for (const QPolygonF& polygon : path.toSubpathPolygons(to_fine)) {
      std::vector<outline_point> contour;
      contour.reserve(std::size_t(polygon.size()));
      for (const QPointF& q : polygon) contour.push_back({q.x() / fine, q.y() / fine});
      o.contours.push_back(std::move(contour));
      o.counts.push_back(count);
    }
  };
  for (const letter_piece& piece : *pieces) flatten(piece.path, piece.count);
  // The colour glyphs' silhouettes and colours; the outlines of those that
  // draw as letters after all join the letters.
  if (!colored.empty()) {
    const std::vector<bool> taken = add_color_glyphs(colored, magnify, o);
    for (std::size_t i = 0; i < colored.size(); ++i)
      if (!taken[i]) flatten(colored[i].outline, 1);
  }
  if (std::all_of(o.counts.begin(), o.counts.end(), [](int k) { return k == 1; })) o.counts.clear();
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
