/*
 * Holds the encoders against Qt's own. BMP output must match Qt's file exactly, while PNG output
 * is judged by decoding it, by comparing thread counts and by its size. Two generated pictures
 * feed the tests: a small lopsided letter, and a larger one that mixes flat areas with noise for
 * the compressor.
 */
#include "platform/image_encoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

using platform::encode_bmp;
using platform::encode_png;

namespace {

// An 'F', red on blue, at an odd size: swapped axes or channels show. With
// alpha, the background is half transparent.
QImage letter_f(QImage::Format format, int w = 7, int h = 9) {
  QImage img(w, h, format);
  img.fill(format == QImage::Format_ARGB32 ? qRgba(0, 0, 255, 128) : qRgb(0, 0, 255));
  // qRgb has alpha 255, so the strokes are opaque even on the half transparent ground. At 1 x 1
  // none of the three loops runs and only the fill is left.
  for (int y = 1; y < h - 1; ++y) img.setPixel(1, y, qRgb(255, 0, 0));
  for (int x = 1; x < w - 1; ++x) img.setPixel(x, 1, qRgb(255, 0, 0));
  for (int x = 1; x < w / 2; ++x) img.setPixel(x, h / 2, qRgb(255, 0, 0));
  return img;
}

// Something like a title: flat colours, steps, and noise in a few rows.
QImage title_like(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(192, 192, 192));
  // Blocks of 9 x 7 pixels: where x / 9 + y / 7 is a multiple of 3 the blue channel varies with x
  // * y, elsewhere the block is plain yellow.
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 8; x < 7 * w / 8; ++x)
      img.setPixel(x, y, ((x / 9 + y / 7) % 3) ? qRgb(255, 255, 0) : qRgb(255, 0, (x * y) % 256));
  return img;
}

// The writer keeps its default settings, which makes this the yardstick for size as well as for
// bytes.
QByteArray qt_encoded(const QImage& img, const char* kind) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, kind).write(img);
  return bytes;
}

}  // namespace

TEST(ImageEncoder, BitmapIsQtsTwentyFourBitBitmapByteForByte) {
  // Widths 7 and 8 take 21 and 24 bytes a row: the first is padded to 24, the second needs no
  // padding.
  for (const QImage& img : {letter_f(QImage::Format_RGB32), letter_f(QImage::Format_RGB32, 8, 3),
                            letter_f(QImage::Format_ARGB32)})
    EXPECT_EQ(encode_bmp(img), qt_encoded(img.convertToFormat(QImage::Format_RGB888), "bmp")) << img.width();
}

TEST(ImageEncoder, PngReadsBackWithItsPixelsAndAlpha) {
  for (const QImage& img : {letter_f(QImage::Format_RGB32), letter_f(QImage::Format_ARGB32),
                            title_like(301, 150), letter_f(QImage::Format_RGB32, 1, 1)}) {
    QImage back;
    ASSERT_TRUE(back.loadFromData(encode_png(img), "PNG")) << img.width();
    EXPECT_EQ(back.hasAlphaChannel(), img.hasAlphaChannel());
    // The reader picks its own pixel format, so the picture is converted back before it is
    // compared.
    EXPECT_EQ(back.convertToFormat(img.format()), img) << img.width();
  }
}

TEST(ImageEncoder, PngIsTheSameForAnyNumberOfThreads) {
  const QImage img = title_like(500, 700);  // eleven runs of rows
  const QByteArray one = encode_png(img, 1);
  // Sixteen threads are more than there are runs.
  for (int threads : {2, 7, 16}) EXPECT_EQ(encode_png(img, threads), one) << threads;
}

TEST(ImageEncoder, PngIsWithinHalfAgainTheSizeOfTheDefaultLevel) {
  const QImage img = title_like(1200, 400);
  const double ours = encode_png(img).size(), qts = qt_encoded(img, "png").size();
  EXPECT_LE(ours, 1.5 * qts) << ours << " against " << qts;
}
