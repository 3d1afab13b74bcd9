#include "render/text_block.h"

#include <algorithm>

#include <QFontMetrics>

namespace render {

namespace {

// Far beyond any strip that can be drawn, and far from overflowing: a
// title of a million lines at the largest size measures this tall, and is
// refused as too big like any other.
constexpr qint64 max_extent = qint64{1} << 24;

int capped(qint64 v) { return int(std::min(v, max_extent)); }

}  // namespace

text_layout layout_of(const settings::style_params& style) {
  return {style.align, style.line_spacing, style.letter_spacing};
}

bool takes_style_pass(const settings::style_params& style, const QString& title) {
  return !settings::at_defaults(style) || title.contains(u'\n');
}

text_block lay_out_text(const QString& title, const platform::font_spec& font, const text_layout& layout) {
  text_block block;
  block.letter_spacing = layout.letter_spacing;
  block.cut = layout.cut;
  platform::canvas probe(1, 1);
  probe.font = font;
  const int line_height = probe.text_height(QStringLiteral("X"));
  const int pitch = (line_height * layout.line_spacing + 50) / 100;
  // Measured unclamped: close spacing may take a line's advance below 0
  // before the last character's spacing is taken back.
  const QFontMetrics spaced(platform::to_qfont(font, layout.letter_spacing), &probe.image());
  const QStringList lines = title.split(u'\n');
  int width = 0;
  for (const QString& text : lines) {
    const int w = text.isEmpty() ? 0 : std::max(spaced.horizontalAdvance(text) - layout.letter_spacing, 0);
    width = std::max(width, w);
    block.lines.push_back({text, {0, capped(qint64(pitch) * qint64(block.lines.size()))}, w});
  }
  for (text_line& line : block.lines) {
    if (layout.align == settings::text_align::left) continue;
    line.cell.setX(layout.align == settings::text_align::right ? width - line.width : width / 2 - line.width / 2);
  }
  block.size = QSize(width, capped(line_height + qint64(pitch) * (lines.size() - 1)));
  return block;
}

namespace {

QPoint centred(const text_block& block, QSize strip) {
  return {strip.width() / 2 - block.size.width() / 2, strip.height() / 2 - block.size.height() / 2};
}

}  // namespace

bool block_fits(const text_block& block, QSize strip) {
  const QPoint p = centred(block, strip);
  return p.x() >= 2 && p.y() >= 2;
}

std::optional<QPoint> place_block(const text_block& block, QSize strip) {
  if (!block.cut && !block_fits(block, strip)) return std::nullopt;
  return centred(block, strip);
}

bool draw_block(platform::canvas& canvas, QPoint origin, const text_block& block, progress* progress) {
  if (block.lines.size() == 1) {
    const text_line& line = block.lines.front();
    canvas.text_out(origin.x() + line.cell.x(), origin.y() + line.cell.y(), line.text, block.letter_spacing);
    return true;
  }
  // Each line with its cell, a later cell covering the glyphs of the line
  // above; then every line's glyphs again, over all the cells.
  bool first = true;
  for (const bool cell : {true, false})
    for (const text_line& line : block.lines) {
      if (!first && progress && !progress->serve_now()) return false;
      first = false;
      canvas.text_out(origin.x() + line.cell.x(), origin.y() + line.cell.y(), line.text, block.letter_spacing, cell);
    }
  return true;
}

}  // namespace render
