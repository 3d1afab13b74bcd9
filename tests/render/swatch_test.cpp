/*
 * Checks how a box is painted with a tiled picture or a plain colour, and which tile sizes come
 * out. The helpers write picture files to a temporary folder. The tests paint a canvas from them
 * and compare it pixel by pixel, along with the sizes written back. Those stored sizes then go
 * through a separate clamp, which returns the sizes for one render and leaves the stored ones
 * alone.
 */
#include "render/swatch.h"

#include "render/model_inputs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "test_files.h"

using namespace platform;
using render::clamp_tile_sizes;
using settings::effect_model;
using render::tile_swatch;

namespace {

// Every picture written below has 0x55 in blue, so a pixel left at this colour cannot pass for a
// painted one.
constexpr bgr_color face = 0x00F0F0F0;

// A picture in which every pixel tells its own position: red x, green y.
QString write_picture(const QTemporaryDir& dir, int w, int h) {
  // Positions stay distinct only up to 256 pixels a side, as each channel holds 8 bits.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 0x55));
  const QString path = dir.filePath(QStringLiteral("tile_%1x%2.bmp").arg(w).arg(h));
  EXPECT_TRUE(img.save(path));
  return path;
}

// The file is closed when f goes out of scope, so the bytes are on disk before a caller opens the
// path.
QString write_bytes(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

bool all_one_colour(const canvas& c, bgr_color colour) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) != colour) return false;
  return true;
}

render::tile_sizes stored(const effect_model& m) {
  return {m.inside_tile_width, m.inside_tile_height, m.outside_tile_width, m.outside_tile_height};
}

}  // namespace

TEST(Swatch, TilesBitmapsOverTheBox) {
  struct {
    int w, h;            // the picture
    int tw, th;          // tile sizes after tiling
    int render_w, render_h;  // the per-render sizes
  } cases[] = {
      {10, 10, 10, 10, 10, 10},
      {59, 44, 59, 44, 57, 42},
      {100, 20, 58, 20, 57, 20},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The stored size stops at one less than the box and the render size at two less: a width of 100
  // is stored as 58 and rendered as 57, while the height of 20 fits and stays.
  for (const auto& c : cases) {
    const QString path = write_picture(dir, c.w, c.h);
    canvas box(59, 44, face);
    effect_model params;
    params.inside_bitmap = path;
    params.outside_tile_width = 3;
    params.outside_tile_height = 70;
    render::paint_swatch(box, render::fill_area::inside, params, 59, 44);
    EXPECT_EQ(params.inside_tile_width, c.tw) << c.w;
    EXPECT_EQ(params.inside_tile_height, c.th) << c.w;
    // The expected pixel wraps at the picture's own size, not the stored one: at width 100, column
    // 58 must show picture column 58, where wrapping at 58 would give column 0.
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 59; ++x) ASSERT_EQ(box.pixel(x, y), rgb(x % c.w, y % c.h, 0x55)) << x << "," << y;
    // Painting the inside must leave the outside's 3 x 70 alone; only here does 70 drop to 44 - 2
    // = 42.
    const render::tile_sizes t = clamp_tile_sizes(stored(params), 59, 44);
    EXPECT_EQ(t.inside_width, c.render_w);
    EXPECT_EQ(t.inside_height, c.render_h);
    EXPECT_EQ(t.outside_width, 3);
    EXPECT_EQ(t.outside_height, 42);
  }
}

TEST(Swatch, PlainFillCoversTheBoxAndKeepsTileSizes) {
  canvas box(59, 44, colors::black);
  effect_model params;
  params.outside_plain.set_checked(true);
  params.outside_color = 0x123456;
  params.outside_tile_width = 17;
  params.outside_tile_height = 3;
  render::paint_swatch(box, render::fill_area::outside, params, 59, 44);
  EXPECT_TRUE(all_one_colour(box, 0x123456));
  EXPECT_EQ(params.outside_tile_width, 17);
  EXPECT_EQ(params.outside_tile_height, 3);
}

TEST(Swatch, MissingFileDrawsNothing) {
  QTemporaryDir dir;
  canvas box(59, 44, face);
  int tw = 7, th = 8;
  tile_swatch(dir.filePath("none.bmp"), box, tw, th, 59, 44);
  tile_swatch(dir.path(), box, tw, th, 59, 44);  // a folder is no picture file
  tile_swatch(QString(), box, tw, th, 59, 44);
  EXPECT_TRUE(all_one_colour(box, face));
  EXPECT_EQ(tw, 7);
  EXPECT_EQ(th, 8);
}

TEST(Swatch, UnreadablePicturesRaiseErrorsNamingTheFile) {
  QTemporaryDir dir;
  // A header that declares 12000 x 12000 pixels of 24 bits (about 550 MiB as
  // 32-bit pixels) and nothing else.
  const QByteArray huge = test_files::bmp_header_declaring(12000, 12000);
  struct {
    QString path;
    const char* reason;  // a part of the message
  } cases[] = {
      {write_bytes(dir, "garbage.bmp", QByteArray(300, 'x')), ""},
      {write_bytes(dir, "empty.bmp", QByteArray()), ""},
      {write_bytes(dir, "huge.bmp", huge), "12000 x 12000"},
  };
  for (const auto& c : cases) {
    canvas box(59, 44, face);
    int tw = 7, th = 8;
    try {
      tile_swatch(c.path, box, tw, th, 59, 44);
      // Reached only if the call returns normally; without it a file that loads quietly would go
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.path.toStdString();
    } catch (const platform::error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Cannot load " + c.path.toStdString() + ": "), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // The error must come before anything is drawn or either size is written.
    EXPECT_TRUE(all_one_colour(box, face));
    EXPECT_EQ(tw, 7);
    EXPECT_EQ(th, 8);
  }
}

TEST(Swatch, TileSizesBelowOneSampleAsOne) {
  effect_model params;
  params.inside_tile_width = 0;
  params.inside_tile_height = -5;
  params.outside_tile_width = 4;
  params.outside_tile_height = 9;
  render::tile_sizes t = clamp_tile_sizes(stored(params), 59, 44);
  EXPECT_EQ(t.inside_width, 1);
  EXPECT_EQ(t.inside_height, 1);
  EXPECT_EQ(t.outside_width, 4);
  EXPECT_EQ(t.outside_height, 9);
  EXPECT_EQ(params.inside_tile_width, 0);
  EXPECT_EQ(params.inside_tile_height, -5);
  // The upper limits would be 2 - 2 = 0 and 1 - 2 = -1, so the minimum of 1 has to win over them.
  t = clamp_tile_sizes(stored(params), 2, 1);  // a swatch too small to wrap in
  EXPECT_EQ(t.outside_width, 1);
  EXPECT_EQ(t.outside_height, 1);
}
