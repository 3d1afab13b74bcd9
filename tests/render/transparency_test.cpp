// The title's bounds in a transparent picture and what Crop to Title keeps.
#include <gtest/gtest.h>

#include <QImage>

#include "render/transparency.h"

namespace {

// A clear picture with the given pixels at some opacity.
QImage clear_with(QSize size, std::initializer_list<QPoint> marked, int alpha = 255) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 0));  // transparent, but not of zeros
  for (QPoint p : marked) image.setPixel(p, qRgba(200, 100, 50, alpha));
  return image;
}

}  // namespace

TEST(title_crop, KeepsTheBoundsOfEveryPixelWithOpacityPlusTheMarginClippedToThePicture) {
  const struct {
    const char* what;
    QSize size;
    std::initializer_list<QPoint> marked;
    int alpha;
    QRect bounds, kept;
  } cases[] = {
      // A bar of 5 x 2 with room all round: 8 pixels on every side.
      {"room all round", {40, 30}, {{12, 10}, {16, 11}}, 255, {12, 10, 5, 2}, {4, 2, 21, 18}},
      // The faintest glow pixel counts as much as the letters.
      {"faint pixels", {40, 30}, {{12, 10}, {30, 20}}, 1, {12, 10, 19, 11}, {4, 2, 35, 27}},
      // Near the left and bottom edges the margin is cut off there only.
      {"clipped", {40, 30}, {{3, 27}, {9, 25}}, 255, {3, 25, 7, 3}, {0, 17, 18, 13}},
      {"one pixel", {5, 4}, {{2, 1}}, 255, {2, 1, 1, 1}, {0, 0, 5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage image = clear_with(c.size, c.marked, c.alpha);
    EXPECT_EQ(render::title_bounds(image), c.bounds);
    EXPECT_EQ(render::title_crop(image), c.kept);
  }
}

TEST(title_crop, APictureWithoutATitleIsKeptWhole) {
  const QImage clear = clear_with({40, 30}, {});
  EXPECT_TRUE(render::title_bounds(clear).isNull());
  EXPECT_EQ(render::title_crop(clear), QRect(0, 0, 40, 30));
}
