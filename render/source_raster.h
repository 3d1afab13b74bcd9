// The source raster: the text drawn black on silver, centred in its strip.
#pragma once

#include <QString>

#include "platform/canvas.h"
#include "platform/font.h"
#include "render/text_block.h"

namespace render {

inline const char* const text_too_big_message =
    "The text you have specified is too big. Try reducing the font size, or enlarge the main window.";

// Fills the canvas with silver and draws the lines of s, laid out as one
// block, centred in black in the font. Returns false when the text does not
// fit (its block would start left of x = 2 or above y = 2), having drawn
// nothing but the silver, or with layout.cut the part of the text that the
// strip holds.
bool paint_source_raster(platform::canvas& canvas, const QString& s, const platform::font_spec& font,
                         const text_layout& layout = {});

}  // namespace render
