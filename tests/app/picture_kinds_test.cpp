// What Save As and Copy write: the three kinds of file, the clipboard's
// two pictures, and Crop to Title, on the real window.
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>

#include "test_files.h"
#include "window_fixture.h"

namespace {

const QString bmp_kind = QStringLiteral("Windows .bmp files (*.bmp)");
const QString png_kind = QStringLiteral("PNG image (*.png)");
const QString transparent_kind = QStringLiteral("PNG image, transparent background (*.png)");

// A diffuse shadow: its steps are the pixels of partial opacity.
const char* const shadowed =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
    "[Fill Params]\nBackground Colr Value=3158064\nShadow X=3\nShadow Y=2\nDiffusion=8\nOutside Width=2\n"
    "[Font Params]\nText=Hi!\nSize=30\nBold=1\n";

// A wide glow and a shadow moved down and right: the title reaches well
// beyond its letters.
const char* const glowing =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
    "[Font Params]\nText=Glow\nSize=30\nBold=1\n"
    "[Style Params]\nSmooth=1\nOuter Glow Size=7\nShadow Blur=3\nShadow Dx=5\nShadow Dy=6\n";

QImage read_image(const QString& file, QByteArray* format = nullptr) {
  QImageReader reader(file);
  if (format) *format = reader.format();
  const QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << file.toStdString() << ": " << reader.errorString().toStdString();
  return image;
}

int alpha_at(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Where part occurs in whole, pixel for pixel; (-1, -1) when nowhere.
QPoint find_in(const QImage& whole, const QImage& part) {
  const QImage w = whole.convertToFormat(QImage::Format_ARGB32), p = part.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y + p.height() <= w.height(); ++y)
    for (int x = 0; x + p.width() <= w.width(); ++x)
      if (w.copy(x, y, p.width(), p.height()) == p) return {x, y};
  return {-1, -1};
}

class picture_kinds_test : public window_test {
 protected:
  QImage strip() const { return output_strip()->surface().image().convertToFormat(QImage::Format_RGB32); }

  // The picture of the clipboard's "image/png".
  static QImage clipboard_png() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_NE(data, nullptr);
    if (!data) return QImage();
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png"))) << data->formats().join(' ').toStdString();
    return QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
  }
};

}  // namespace

// Windows bitmap and PNG hold the strip as it shows; the transparent PNG
// has the letters opaque, the background clear and the shadow's steps in
// between, and over the background colour it gives the strip back.
TEST_F(picture_kinds_test, SaveAsWritesTheThreeKinds) {
  write_settings(shadowed);
  show();
  ASSERT_TRUE(render_and_wait());
  const QImage shown = strip();
  EXPECT_EQ(save_as(path("a.bmp"), bmp_kind), QString());
  EXPECT_EQ(save_as(path("b"), png_kind), QString());
  EXPECT_EQ(save_as(path("c"), transparent_kind), QString());

  QByteArray format;
  for (const char* name : {"a.bmp", "b.png"}) {
    SCOPED_TRACE(name);
    const QImage opaque = read_image(path(name), &format);
    EXPECT_EQ(format, QFileInfo(name).suffix().toLatin1());
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_TRUE(opaque.convertToFormat(QImage::Format_RGB32) == shown);
  }

  const QImage clear = read_image(path("c.png"), &format).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(format, "png");
  ASSERT_EQ(clear.size(), shown.size());
  const platform::canvas& source = source_strip()->surface();
  const QRgb background = qRgb(0x30, 0x30, 0x30);
  int letters = 0, clear_pixels = 0, partial = 0, worst = 0;
  for (int y = 0; y < clear.height(); ++y)
    for (int x = 0; x < clear.width(); ++x) {
      const QRgb c = clear.pixel(x, y), s = shown.pixel(x, y);
      const int a = qAlpha(c);
      if (source.pixel(x, y) != platform::colors::silver) {
        ++letters;
        EXPECT_EQ(c, s | 0xFF000000u) << x << "," << y;
      } else if (s == background) {
        ++clear_pixels;
        EXPECT_EQ(a, 0) << x << "," << y;
      } else if (a > 0 && a < 255) {
        ++partial;
      }
      // Composited over the background colour: the strip, within a unit.
      const auto over = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
      worst = std::max({worst, std::abs(over(qRed(c), 0x30) - qRed(s)), std::abs(over(qGreen(c), 0x30) - qGreen(s)),
                        std::abs(over(qBlue(c), 0x30) - qBlue(s))});
    }
  EXPECT_GT(letters, 100);
  EXPECT_GT(clear_pixels, clear.width() * clear.height() / 2);
  EXPECT_GT(partial, 20);
  EXPECT_LE(worst, 1);

  // The name's extension decides the kind: a .bmp stays a bitmap.
  EXPECT_EQ(save_as(path("d.bmp"), transparent_kind), QString());
  EXPECT_TRUE(test_files::contents(path("d.bmp")).startsWith("BM"));
}

// Pasted where only opaque pictures are taken, the strip over its
// background; as "image/png", the transparent picture Save As writes.
TEST_F(picture_kinds_test, TheClipboardOffersAnOpaqueImageAndAPngWithAlpha) {
  write_settings(shadowed);
  show();
  ASSERT_TRUE(render_and_wait());
  ASSERT_EQ(save_as(path("clear.png"), transparent_kind), QString());
  QGuiApplication::clipboard()->clear();
  action("copy_action")->trigger();

  const QImage image = QGuiApplication::clipboard()->image();
  EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32) == strip());
  const QImage png = clipboard_png();
  EXPECT_TRUE(png.hasAlphaChannel());
  EXPECT_EQ(alpha_at(png, 0, 0), 0);
  EXPECT_TRUE(png.convertToFormat(QImage::Format_ARGB32) == read_image(path("clear.png")).convertToFormat(QImage::Format_ARGB32));
}

// Off by default; kept in [Window] of the settings file.
TEST_F(picture_kinds_test, CropToTitleIsACheckItemKeptInTheSettings) {
  show();
  QAction* crop = action("crop_to_title_action");
  EXPECT_EQ(crop->text().remove('&'), QStringLiteral("Crop to Title"));
  EXPECT_TRUE(crop->isCheckable());
  EXPECT_FALSE(crop->isChecked());
  crop->trigger();
  window().close();
  EXPECT_TRUE(read_settings().contains("Size Y=")) << read_settings().constData();
  EXPECT_TRUE(read_settings().contains("\nCrop to Title=1\nLive Preview=0\n\n[Fill Params]\n")) << read_settings().constData();
  show();
  EXPECT_TRUE(action("crop_to_title_action")->isChecked());
}

// With Crop to Title, all three kinds and both clipboard pictures are the
// title's bounds, glow and shadow included, with 8 clear pixels round them.
TEST_F(picture_kinds_test, CropToTitleWritesTheTitlesBoundsAndTheirMargin) {
  write_settings(glowing);
  show();
  // Nothing rendered yet: no title to crop to, so the whole strip.
  action("crop_to_title_action")->trigger();
  action("copy_action")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), output_strip()->surface().image().size());

  ASSERT_TRUE(render_and_wait());
  const QImage shown = strip();
  action("crop_to_title_action")->trigger();
  ASSERT_EQ(save_as(path("whole.png"), transparent_kind), QString());
  action("crop_to_title_action")->trigger();
  ASSERT_EQ(save_as(path("title.png"), transparent_kind), QString());
  ASSERT_EQ(save_as(path("title.bmp"), bmp_kind), QString());
  ASSERT_EQ(save_as(path("opaque.png"), png_kind), QString());
  action("copy_action")->trigger();

  const QImage whole = read_image(path("whole.png")).convertToFormat(QImage::Format_ARGB32);
  const QImage title = read_image(path("title.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(whole.size(), shown.size());
  ASSERT_LT(title.width(), whole.width());
  const QPoint at = find_in(whole, title);
  ASSERT_NE(at, QPoint(-1, -1));
  const QRect kept(at, title.size());
  ASSERT_TRUE(whole.rect().contains(kept.adjusted(-1, -1, 1, 1))) << "the strip leaves room for the margin";

  // Nothing of the title lies outside the kept rectangle less its margin,
  // and it touches that inner rectangle on every side.
  const QRect bounds = kept.adjusted(8, 8, -8, -8);
  int left = whole.width(), right = -1, top = whole.height(), bottom = -1;
  int opaque_left = whole.width(), opaque_right = -1, opaque_top = whole.height(), opaque_bottom = -1;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) {
      const int a = alpha_at(whole, x, y);
      if (a == 0) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      if (a < 255) continue;
      opaque_left = std::min(opaque_left, x), opaque_right = std::max(opaque_right, x);
      opaque_top = std::min(opaque_top, y), opaque_bottom = std::max(opaque_bottom, y);
    }
  EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), bounds);
  // The glow reaches beyond the letters on every side, the shadow further
  // to the right and below.
  EXPECT_GE(opaque_left - left, 3);
  EXPECT_GE(opaque_top - top, 3);
  EXPECT_GT(right - opaque_right, opaque_left - left);
  EXPECT_GT(bottom - opaque_bottom, opaque_top - top);

  const QImage opaque = shown.copy(kept);
  for (const char* name : {"title.bmp", "opaque.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(read_image(path(name)).convertToFormat(QImage::Format_RGB32) == opaque);
  }
  EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == opaque);
  EXPECT_TRUE(clipboard_png().convertToFormat(QImage::Format_ARGB32) == title);
}
