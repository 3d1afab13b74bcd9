// The two fill swatches: small surfaces that show an area's fill, a plain
// colour or a picture tiled over them, and from which the render pass reads
// every inside and outside colour. Whatever a swatch shows is the fill.
//
// Both swatches tile, and both have their sampling sizes limited, by the size
// of the inside swatch, which the caller passes in (the window keeps the two
// swatches of one size).
#pragma once

#include <QString>

#include "platform/canvas.h"
#include "platform/error.h"

namespace render {

using platform::bgr_color;

enum class fill_area { inside, outside };

// A fill's picture that exists but cannot be loaded: what() is the
// window's "Cannot load <file>: <reason>", and the parts stay apart for a
// caller that words it its own way.
class unloadable_picture : public platform::error {
 public:
  unloadable_picture(const QString& file, const QString& reason);
  QString file, reason;
};

// What fills one area: a plain colour, or a picture tiled.
struct fill_spec {
  bool plain = true;
  bgr_color color = 0;
  QString bitmap;
};

// Paints one swatch. A plain fill covers the whole surface with its colour;
// otherwise tile_swatch tiles the bitmap and updates the tile sizes.
// Throws unloadable_picture when the bitmap exists but cannot be loaded.
void paint_swatch(platform::canvas& canvas, const fill_spec& fill, int inside_width, int inside_height,
                  int& tile_width, int& tile_height);

// Tiles the picture in file over the canvas from its top-left corner, enough
// tiles to cover width x height, and sets the tile sizes to the picture's
// size, less what does not fit (a picture wider than the swatch gets
// width - 1; one exactly as wide keeps its width).
// A file that does not exist: returns at once, nothing drawn, sizes kept.
// A file that cannot be loaded (unknown kind, invalid contents, more than
// 256 MiB of pixels): throws platform::error naming the file and the reason;
// nothing drawn, sizes kept.
void tile_swatch(const QString& file, platform::canvas& canvas, int& tile_width, int& tile_height,
                 int width, int height);

// The sampling periods of one render.
struct tile_sizes {
  int inside_width = 1, inside_height = 1;
  int outside_width = 1, outside_height = 1;
};

// Each stored tile size limited to the inside swatch's size less two, and
// raised to 1 where it is below (a size read from a hand-edited settings
// file, or a swatch too small to sample).
tile_sizes clamp_tile_sizes(const tile_sizes& stored, int inside_width, int inside_height);

}  // namespace render
