#include "render/model_inputs.h"

#include "platform/data_files.h"

namespace render {

fill_spec fill_of(const settings::effect_model& model, fill_area area) {
  if (area == fill_area::inside)
    return {model.inside_plain.checked(), model.inside_color, platform::find_fill_picture(model.inside_bitmap)};
  return {model.outside_plain.checked(), model.outside_color, platform::find_fill_picture(model.outside_bitmap)};
}

void paint_swatch(platform::t_canvas& canvas, fill_area area, settings::effect_model& model, int inside_width,
                  int inside_height) {
  const bool inside = area == fill_area::inside;
  paint_swatch(canvas, fill_of(model, area), inside_width, inside_height,
               inside ? model.inside_tile_width : model.outside_tile_width,
               inside ? model.inside_tile_height : model.outside_tile_height);
}

render_inputs inputs_of(const settings::effect_model& model, const platform::t_canvas& source,
                        const platform::t_canvas& inside_swatch, const platform::t_canvas& outside_swatch) {
  render_inputs in;
  in.source = &source;
  in.inside_swatch = &inside_swatch;
  in.outside_swatch = &outside_swatch;
  in.tiles = clamp_tile_sizes({model.inside_tile_width, model.inside_tile_height, model.outside_tile_width,
                               model.outside_tile_height},
                              inside_swatch.width(), inside_swatch.height());
  in.background_color = model.background_color;
  in.shadow_color = model.shadow_color;
  in.max_edge_width = model.max_edge_width;
  in.outside_width = model.outside.position();
  in.transition_width = model.trans.position();
  in.shadowing = model.shadowing;
  in.shadow_x = model.x.position();
  in.shadow_y = model.y.position();
  in.diffusion = model.diffusion.position();
  in.diffusion_max = model.diffusion.max();
  return in;
}

}  // namespace render
