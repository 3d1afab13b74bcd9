/*
 * Fills a surface with a plain colour or a tiled picture, and limits sampling periods.
 * paint_swatch passes a picture fill on to tile_swatch, which loads the file, draws the tiles and
 * reports their size through its reference parameters; a plain fill leaves those untouched.
 * clamp_tile_sizes works on numbers alone.
 */
#include "render/swatch.h"

#include <algorithm>

#include <QImage>

#include "platform/error.h"
#include "platform/local_file.h"
#include "platform/picture.h"

namespace render {

namespace {

// The picture in file as RGB32, or an error naming the file and the reason.
QImage load_picture(const QString& file) {
  QString reason;
  QImage picture = platform::read_picture(file, QImage::Format_RGB32, reason);
  if (picture.isNull()) throw unloadable_picture(file, reason);
  return picture;
}

}  // namespace

unloadable_picture::unloadable_picture(const QString& file, const QString& reason)
    : platform::error(QStringLiteral("Cannot load %1: %2").arg(file, reason)), file(file), reason(reason) {}

void tile_swatch(const QString& file, platform::canvas& canvas, int& tile_width, int& tile_height,
                 int width, int height) {
  if (!platform::is_regular_file(file)) return;
  const QImage picture = load_picture(file);
  // A null picture has thrown by now, so both sizes are at least 1 and can divide below.
  tile_width = picture.width();
  tile_height = picture.height();
  // The inclusive bound adds a tile for the remainder: width 100 with tiles of 30 gives i = 0 to
  // 3, covering 120.
  for (int i = 0; i <= width / tile_width; ++i)
    for (int j = 0; j <= height / tile_height; ++j) canvas.draw(i * tile_width, j * tile_height, picture);
  if (width < tile_width) tile_width = width - 1;
  if (height < tile_height) tile_height = height - 1;
}

void paint_swatch(platform::canvas& canvas, const fill_spec& fill, int inside_width, int inside_height,
                  int& tile_width, int& tile_height) {
  if (fill.plain) {
    canvas.fill(fill.color);
    return;
  }
  tile_swatch(fill.bitmap, canvas, tile_width, tile_height, inside_width, inside_height);
}

tile_sizes clamp_tile_sizes(const tile_sizes& stored, int inside_width, int inside_height) {
  const int w = inside_width - 2, h = inside_height - 2;
  // The lower bound is applied last so that it wins: an inside width of 2 makes the limit 0, yet
  // the period is 1.
  const auto period = [](int size, int limit) { return std::max(std::min(size, limit), 1); };
  return {period(stored.inside_width, w), period(stored.inside_height, h), period(stored.outside_width, w),
          period(stored.outside_height, h)};
}

}  // namespace render
