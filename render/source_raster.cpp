#include "render/source_raster.h"

namespace render {

bool paint_source_raster(platform::canvas& canvas, const QString& s, const platform::font_spec& font,
                         const text_layout& layout) {
  const int w = canvas.width(), h = canvas.height();
  // The strip plus a one-pixel outline all round: the default black pen
  // falls just outside it and the whole strip takes the silver brush.
  canvas.pen = platform::pen_spec{};
  canvas.brush.color = platform::colors::silver;
  canvas.rectangle(-1, -1, w + 1, h + 1);

  canvas.font = font;
  canvas.font.color = platform::colors::black;
  const text_block block = lay_out_text(s, canvas.font, layout);
  const std::optional<QPoint> origin = place_block(block, {w, h});
  if (origin) draw_block(canvas, *origin, block);
  return block_fits(block, {w, h});
}

}  // namespace render
