// Colour glyphs: emoji and the other glyphs a font draws in colours of its
// own (colour bitmaps, sbix, layered COLR glyphs), whose outline from the
// font is empty or not what is drawn. The style pass takes their silhouette
// from the opacity Qt draws them with, traced as a mask's outline is, and
// their colours from the same drawing.
#pragma once

#include <vector>

#include <QPainterPath>
#include <QPointF>
#include <QRawFont>

#include "render/style/letter_outline.h"

namespace render::style {

// Whether the font has a table of colour glyphs (CBLC, sbix or COLR): only
// its glyphs are drawn to be looked at.
bool is_color_font(const QRawFont& font);

// One glyph of such a font as a line of the title places it: its font at
// the drawing size, its index, its origin on the baseline and its outline,
// both in the strip's pixels.
struct placed_glyph {
  QRawFont font;
  quint32 index = 0;
  QPointF origin;
  QPainterPath outline;
};

// Draws each glyph at magnify times the strip, at its place: one that
// shows a colour other than the pen's black, or ink where its outline is
// empty, is a colour glyph, whose silhouette joins o.contours (in output
// pixels, within o.width x o.height; each counted once in o.counts) and
// whose colours go into o.colors. Says, for each glyph, whether it was
// one; the others are letters, whose outlines the caller keeps. The bytes
// are a function of the glyphs and their places alone.
std::vector<bool> add_color_glyphs(const std::vector<placed_glyph>& glyphs, int magnify, letter_outline& o);

}  // namespace render::style
