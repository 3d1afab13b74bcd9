// The lines of a title laid out as one block: what the source raster draws,
// what the style pass draws finer, and what the auto strip makes room for.
//
// A title breaks into lines at each "\n". A line is measured as the source
// raster measures a text (its advance at 96 pixels per inch), with the
// letter spacing added after each character but the last, so that spacing
// leaves no gap at the line's end. The block is as wide as its widest line
// and as high as one line plus one pitch for every further line, a pitch
// being the font's line height times the line spacing (in %, rounded to the
// pixel). Each line stands at the block's left, at its centre (the halves
// truncating, as the source raster centres a text) or at its right.
//
// A title of one line with the layout at its defaults gives exactly the
// source raster's text cell, so the classic pass sees no change.
#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QSize>
#include <QString>

#include "platform/canvas.h"
#include "platform/font.h"
#include "render/progress.h"
#include "settings/style_params.h"

namespace render {

struct text_layout {
  settings::text_align align = settings::text_align::centre;
  int line_spacing = 100;  // % of the font's line height
  int letter_spacing = 0;  // pixels after each character
  // A block too big for its strip is placed all the same, centred, and cut
  // by the strip's edges (Live Preview shows the part that fits).
  bool cut = false;

  bool operator==(const text_layout&) const = default;
};

// The layout keys of the style.
text_layout layout_of(const settings::style_params& style);

// Whether the title and style take the style pass rather than the classic
// one: any style key off its default, or a title of more than one line.
bool takes_style_pass(const settings::style_params& style, const QString& title);

struct text_line {
  QString text;
  QPoint cell;  // top-left of the line's text cell, relative to the block
  int width = 0;
};

struct text_block {
  std::vector<text_line> lines;
  QSize size;  // 0 x 0 when the font cannot be measured
  int letter_spacing = 0;
  bool cut = false;  // text_layout::cut
};

// The title's lines in the font, laid out. Never fails.
text_block lay_out_text(const QString& title, const platform::font_spec& font, const text_layout& layout);

// Whether the block fits a strip of the given size: centred, it starts at
// x = 2 and y = 2 or further in, as the source raster asks of a text.
bool block_fits(const text_block& block, QSize strip);

// The top-left of the block centred in a strip of the given size, each
// halving truncating before the subtraction; nothing when it does not fit,
// unless the block is cut to the strip.
std::optional<QPoint> place_block(const text_block& block, QSize strip);

// Draws each line with canvas.text_out, the block's top-left at origin.
// Each line's cell takes the brush colour before any line's glyphs are
// drawn, so that lines closer than their cells' height all stay whole.
// With progress, its serve_now() is asked before each line but the first
// (a long line of large letters takes Qt most of a second); false when it
// stopped the drawing.
bool draw_block(platform::canvas& canvas, QPoint origin, const text_block& block, progress* progress = nullptr);

}  // namespace render
