// Any bytes as a fill bitmap: tiled into a swatch as the window paints it,
// then sampled by a short render over a small text raster.
//
// A file that cannot be loaded must raise platform::error (the window shows
// it and goes on) and leave the swatch and its tile sizes as they were;
// one that loads must leave tile sizes of at least 1 for the render.
#include <cstddef>
#include <cstdint>

#include "platform/error.h"
#include "render/model_inputs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int swatch_width = 59, swatch_height = 44;

// A small raster with two blocks of text pixels, so that both fills, the
// ramp and the shadow are sampled at several tile positions.
platform::canvas text_raster() {
  platform::canvas c(40, 24, platform::colors::silver);
  for (int y = 5; y < 19; ++y)
    for (int x = 5; x < 35; ++x)
      if (x < 17 || x > 21) c.set_pixel(x, y, platform::colors::black);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  // The dialog offers .bmp files; the reader still goes by the contents when
  // they are of another kind.
  const QString file = fuzz::scratch_file(QStringLiteral("tile.bmp"), data, size);

  settings::effect_model params;
  params.max_edge_width = 6;
  params.trans.set_position(2);
  params.outside.set_position(1);
  params.shadowing = true;
  params.inside_bitmap = params.outside_bitmap = file;
  params.inside_tile_width = params.inside_tile_height = 10;
  params.outside_tile_width = params.outside_tile_height = 10;
  params.inside_plain.set_checked(false);
  params.inside_bmp.set_checked(true);
  params.outside_plain.set_checked(true);
  params.outside_bmp.set_checked(false);
  params.outside_color = 0x0000FF;

  constexpr platform::bgr_color face = 0x00C8D0D4;
  platform::canvas inside(swatch_width, swatch_height, face);
  platform::canvas outside(swatch_width, swatch_height, face);
  inside.take_dirty();
  try {
    render::paint_swatch(inside, render::fill_area::inside, params, swatch_width, swatch_height);
  } catch (const platform::error&) {
    fuzz::require(!inside.dirty(), "a picture that failed to load drew into the swatch");
    fuzz::require(params.inside_tile_width == 10 && params.inside_tile_height == 10,
                  "a picture that failed to load changed the tile sizes");
    return 0;
  }
  render::paint_swatch(outside, render::fill_area::outside, params, swatch_width, swatch_height);

  const render::tile_sizes t = render::inputs_of(params, inside, inside, outside).tiles;
  fuzz::require(t.inside_width >= 1 && t.inside_width <= swatch_width - 2, "inside tile width");
  fuzz::require(t.inside_height >= 1 && t.inside_height <= swatch_height - 2, "inside tile height");

  platform::canvas source = text_raster();
  fuzz::render_once(params, source, inside, outside);
  return 0;
}
