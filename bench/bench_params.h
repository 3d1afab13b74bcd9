// The effect every benchmark renders: the deepest edge width, a rim of 4, a
// transition of 12, a diffused shadow at 4, 4, plain fills tiled at 10.
#pragma once

#include "platform/color.h"
#include "render/effect_params.h"

namespace bench {

inline void use_benchmark_effect(render::t_effect_params& params) {
  params.max_edge_width = 33;
  params.outside.set_position(4);
  params.trans.set_position(12);
  params.shadowing = true;
  params.x.set_position(4);
  params.y.set_position(4);
  params.diffusion.set_position(6);
  params.background_color = platform::clSilver;
  params.shadow_color = platform::clGray;
  params.inside_tile_width = params.inside_tile_height = 10;
  params.outside_tile_width = params.outside_tile_height = 10;
}

}  // namespace bench
