// The style pass's letters: the text's outline as polygons, masks as
// coverage rasters, and the text drawn finely as a raster (what the
// outline is checked against).
#pragma once

#include <QImage>
#include <QString>

#include "platform/canvas.h"
#include "platform/font.h"
#include "render/style/letter_outline.h"
#include "render/style/signed_distance.h"
#include "render/text_block.h"

namespace render::style {

// The lines of the text as the source raster places them in a width x
// height strip (one block, centred with the same truncating halvings),
// drawn antialiased at scale (1..16) times the resolution: the outlines
// scaled, so that the ink lands where the source raster has it. fits is
// false, and the raster all background, when the source raster would
// refuse the text as too big.
// With magnify above 1 everything is drawn magnify times larger, the strip
// and its layout included: the raster is (width x height) * magnify * scale
// and the output it stands for magnify times the strip.
coverage_raster draw_text_coverage(const QString& s, const platform::font_spec& font, int width, int height,
                                   int scale, bool& fits, int magnify = 1, const text_layout& layout = {});

// The same lines' letters as polygons in output pixels (every size times
// magnify), their curves followed to 1/128 pixel, overlapping letters left
// overlapping: the style pass's text.
letter_outline text_outline(const QString& s, const platform::font_spec& font, int width, int height, bool& fits,
                            int magnify = 1, const text_layout& layout = {});

// A mask image as coverage at the given scale: its alpha when it has an
// alpha channel, otherwise 255 wherever it is not silver.
coverage_raster coverage_from_image(const QImage& image, int scale);

// The classic source raster as coverage at scale 1: 255 wherever it is not
// silver.
coverage_raster coverage_from_canvas(const platform::canvas& source);

}  // namespace render::style
