/*
 * Turns the effect settings into the plain values a render pass reads, and runs the styled passes
 * with them. inputs_of gathers the classic values and style_inputs_of builds on its result, so
 * both kinds of pass get the same clamped tiles, widths and shadow. The styled renders then add
 * their letters, as coverage or as an outline, and hand over to run_styled, which picks the thread
 * count, magnifies for a scale above 1 and starts the pass. Swatches must be painted first, since
 * painting can change the tile sizes in the model.
 */
#include "render/model_inputs.h"

#include <algorithm>

#include "platform/data_files.h"
#include "render/color_ramp.h"
#include "platform/bands.h"
#include "render/scaled_inputs.h"
#include "render/style/text_coverage.h"

namespace render {

// The picture is looked for even when the plain fill is checked; the choice between the two is
// left to whoever reads the fill_spec.
fill_spec fill_of(const settings::effect_model& model, fill_area area) {
  if (area == fill_area::inside)
    return {model.inside_plain.checked(), model.inside_color, platform::find_fill_picture(model.inside_bitmap)};
  return {model.outside_plain.checked(), model.outside_color, platform::find_fill_picture(model.outside_bitmap)};
}

void paint_swatch(platform::canvas& canvas, fill_area area, settings::effect_model& model, int inside_width,
                  int inside_height) {
  const bool inside = area == fill_area::inside;
  // Both arms of each conditional name a field of the model, so the result is that field itself
  // and not a copy: a tile size written by the called overload lands in the model.
  paint_swatch(canvas, fill_of(model, area), inside_width, inside_height,
               inside ? model.inside_tile_width : model.outside_tile_width,
               inside ? model.inside_tile_height : model.outside_tile_height);
}

render_inputs inputs_of(const settings::effect_model& model, const platform::canvas& source,
                        const platform::canvas& inside_swatch, const platform::canvas& outside_swatch) {
  render_inputs in;
  // Only addresses are kept, so the raster and both swatches must outlive every pass run with
  // these inputs.
  in.source = &source;
  in.inside_swatch = &inside_swatch;
  in.outside_swatch = &outside_swatch;
  // The pass takes pixel offsets modulo these sizes, so each must be at least 1 and lie within its
  // swatch. The outside sizes are held to the inside swatch's size too.
  in.tiles = clamp_tile_sizes({model.inside_tile_width, model.inside_tile_height, model.outside_tile_width,
                               model.outside_tile_height},
                              inside_swatch.width(), inside_swatch.height());
  in.background_color = model.background_color;
  in.shadow_color = model.shadow_color;
  in.max_edge_width = model.max_edge_width;
  // The transition is a width, not an end point: outside 3 and transition 4 make the pass use o =
  // 3 and u = 7.
  in.outside_width = model.outside.position();
  in.transition_width = model.trans.position();
  in.shadowing = model.shadowing;
  in.shadow_x = model.x.position();
  in.shadow_y = model.y.position();
  in.diffusion = model.diffusion.position();
  in.diffusion_max = model.diffusion.max();
  return in;
}

style::style_inputs style_inputs_of(const settings::effect_model& model, const settings::style_params& style,
                                    const platform::canvas& inside_swatch, const platform::canvas& outside_swatch) {
  // The inside swatch merely fills the source parameter: inputs_of stores its address, and
  // classic.source is not read here.
  const render_inputs classic = inputs_of(model, inside_swatch, inside_swatch, outside_swatch);
  style::style_inputs in;
  in.inside = {model.inside_color, &inside_swatch, classic.tiles.inside_width, classic.tiles.inside_height};
  in.outside = {model.outside_color, &outside_swatch, classic.tiles.outside_width, classic.tiles.outside_height};
  in.background_color = classic.background_color;
  in.outside_width = classic.outside_width;
  in.transition_width = classic.transition_width;
  in.shadowing = classic.shadowing;
  in.shadow_x = classic.shadow_x;
  in.shadow_y = classic.shadow_y;
  in.shadow_color = classic.shadow_color;
  // The classic pass derives this width itself from the same three values; the style pass is given
  // it ready made.
  in.diffusion_width = diffusion_width(classic.diffusion, classic.diffusion_max, classic.max_edge_width);
  in.max_edge_width = classic.max_edge_width;
  in.style = style;
  return in;
}

namespace {

// The pass over the letters in.coverage or in.outline hold, at scale, on up
// to threads threads where the picture is large enough to gain.
style::style_result run_styled(style::style_inputs& in, QSize output, const platform::canvas& inside_swatch,
                               const platform::canvas& outside_swatch, progress& progress, style::style_output& out,
                               int scale, int threads) {
  // A style pixel costs about sixteen classic ones: threads pay off on
  // pictures that much smaller.
  in.threads = platform::threads_for(16 * qint64(output.width()) * output.height(), threads);
  if (scale <= 1) return style::style_pass(in, progress, out);
  // These copies live until the function returns, which covers the whole pass over them.
  const platform::canvas inside = magnified(inside_swatch, scale), outside = magnified(outside_swatch, scale);
  // Changes in itself, so the same inputs must not be sent through here twice.
  scale_inputs(in, scale, inside, outside);
  return style::style_pass(in, progress, out);
}

}  // namespace

style::style_result render_styled(const settings::effect_model& model, const settings::style_params& style,
                                  const style::coverage_raster& coverage, const platform::canvas& inside_swatch,
                                  const platform::canvas& outside_swatch, progress& progress,
                                  style::style_output& out, int scale, int threads) {
  style::style_inputs in = style_inputs_of(model, style, inside_swatch, outside_swatch);
  in.coverage = &coverage;
  // The size is already at scale, so threads are weighed against the real output: 400 by 100
  // counts as 16 * 40000 = 640000 pixels.
  return run_styled(in, {coverage.output_width(), coverage.output_height()}, inside_swatch, outside_swatch, progress,
                    out, scale, threads);
}

style::style_result render_styled_text(const settings::effect_model& model, const settings::style_params& style,
                                       const QString& text, QSize size, const platform::canvas& inside_swatch,
                                       const platform::canvas& outside_swatch, progress& progress,
                                       style::style_output& out, bool& fits, int scale, int threads) {
  return render_styled_text(model, model.font, style, layout_of(style), text, size, inside_swatch, outside_swatch,
                            progress, out, fits,
                            scale, threads);
}

style::style_result render_styled_text(const settings::effect_model& model, const platform::font_spec& font,
                                       const settings::style_params& style, const text_layout& layout,
                                       const QString& text, QSize size,
                                       const platform::canvas& inside_swatch, const platform::canvas& outside_swatch,
                                       progress& progress, style::style_output& out, bool& fits, int scale,
                                       int threads) {
  const style::letter_outline letters =
      style::text_outline(text, font, size.width(), size.height(), fits, scale, layout);
  // Returns before out is touched. The result is then just a default value, so callers must test
  // fits first.
  if (!fits) return {};
  style::style_inputs in = style_inputs_of(model, style, inside_swatch, outside_swatch);
  // letters is a local that in only points to; it stays alive because the pass ends before this
  // function does.
  in.outline = &letters;
  return run_styled(in, {letters.width, letters.height}, inside_swatch, outside_swatch, progress, out, scale,
                    threads);
}

}  // namespace render
