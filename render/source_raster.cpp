#include "render/source_raster.h"

namespace render {

bool paint_source_raster(platform::canvas& canvas, const QString& s, const platform::font_spec& font) {
  const int w = canvas.width(), h = canvas.height();
  // The strip plus a one-pixel outline all round: the default black pen
  // falls just outside it and the whole strip takes the silver brush.
  canvas.pen = platform::pen_spec{};
  canvas.brush.color = platform::colors::silver;
  canvas.rectangle(-1, -1, w + 1, h + 1);

  canvas.font = font;
  canvas.font.color = platform::colors::black;
  // Each halving truncates toward zero before the subtraction.
  const int x = w / 2 - canvas.text_width(s) / 2;
  const int y = h / 2 - canvas.text_height(QStringLiteral("X")) / 2;
  if (x < 2 || y < 2) return false;
  canvas.text_out(x, y, s);
  return true;
}

}  // namespace render
