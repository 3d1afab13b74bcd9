// Where the model of the effect controls meets the engine: the fills it
// names, painted into their swatches, and the plain inputs of a pass. The
// window and the headless renderer both go through here, so that they take
// every value the same way.
#pragma once

#include "platform/canvas.h"
#include "render/render_pass.h"
#include "render/style/style_pass.h"
#include "render/swatch.h"
#include "render/text_block.h"
#include "settings/effect_model.h"

namespace render {

// The fill of one area as the model holds it, its picture looked for as
// platform::find_fill_picture says.
fill_spec fill_of(const settings::effect_model& model, fill_area area);

// Paints the swatch of one area and keeps the tile sizes a bitmap gives in
// the model. Both swatches tile at the size of the inside swatch. Throws
// platform::error when the bitmap exists but cannot be loaded.
void paint_swatch(platform::canvas& canvas, fill_area area, settings::effect_model& model, int inside_width,
                  int inside_height);

// The inputs of a pass over source with the two swatches, from the model.
render_inputs inputs_of(const settings::effect_model& model, const platform::canvas& source,
                        const platform::canvas& inside_swatch, const platform::canvas& outside_swatch);

// The inputs of a style pass with the two swatches, from the model and the
// style: the fills as the classic full pass samples them. The caller gives
// it the letters (coverage or outline).
style::style_inputs style_inputs_of(const settings::effect_model& model, const settings::style_params& style,
                                    const platform::canvas& inside_swatch, const platform::canvas& outside_swatch);

// The style pass over coverage with the inputs of the model and the style,
// every size times scale (render/scaled_inputs.h): the coverage must stand
// for the larger output already, the swatches are magnified here. Up to
// threads threads, where the picture is large enough to gain; the bytes are
// the same for any number.
style::style_result render_styled(const settings::effect_model& model, const settings::style_params& style,
                                  const style::coverage_raster& coverage, const platform::canvas& inside_swatch,
                                  const platform::canvas& outside_swatch, progress& progress,
                                  style::style_output& out, int scale = 1, int threads = 1);

// The style pass over the text as the source raster would place it in a
// strip of size, its lines laid out by the style's layout keys: the
// letters' outlines (style::text_outline), then the pass; with a scale above
// 1 the strip and everything in it scale times larger. fits is
// false, and nothing drawn, when the source raster would refuse the text
// as too big.
style::style_result render_styled_text(const settings::effect_model& model, const settings::style_params& style,
                                       const QString& text, QSize size, const platform::canvas& inside_swatch,
                                       const platform::canvas& outside_swatch, progress& progress,
                                       style::style_output& out, bool& fits, int scale = 1, int threads = 1);
// The same with the text in font rather than the model's, laid out by
// layout rather than the style's keys: the window's strips, at a screen's
// device pixels, draw it larger, and Live Preview cuts a title too big.
style::style_result render_styled_text(const settings::effect_model& model, const platform::font_spec& font,
                                       const settings::style_params& style, const text_layout& layout,
                                       const QString& text, QSize size,
                                       const platform::canvas& inside_swatch, const platform::canvas& outside_swatch,
                                       progress& progress, style::style_output& out, bool& fits, int scale = 1,
                                       int threads = 1);

}  // namespace render
