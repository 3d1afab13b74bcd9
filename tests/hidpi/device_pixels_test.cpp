// The window on a screen scaled 200 % (this program runs with
// QT_SCALE_FACTOR=2): the strips hold twice the pixels each way, the title
// is drawn with every size twice as large rather than enlarged, as
// titlora-render --scale 2 draws it, and Save As writes those pixels.
#include <QImageReader>

#include "app/window_fixture.h"
#include "cli/cli_fixture.h"
#include "test_files.h"

namespace {

class device_pixels_test : public window_test {
 protected:
  // titlora-render on the window's settings at --scale 2, over a strip of
  // the output strip's size on the screen and the swatch's size. It runs
  // unscaled.
  QByteArray render_headless(const QStringList& extra) {
    const platform::canvas& strip = output_strip()->surface();
    const QSize swatch = child<platform::paint_box>("inside_swatch")->size();
    const QStringList args =
        QStringList{"--settings", "titlora.ini", "--scale", "2", "--strip",
                    QStringLiteral("%1x%2").arg(strip.width() / 2).arg(strip.height() / 2), "--swatch",
                    QStringLiteral("%1x%2").arg(swatch.width()).arg(swatch.height()), "-o", "headless.png"} +
        extra;
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCALE_FACTOR");
    const cli_fixture::run_result r = cli_fixture::run_in(dir_.path(), args);
    qputenv("QT_SCALE_FACTOR", factor);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return test_files::contents(path("headless.png"));
  }
};

}  // namespace

TEST_F(device_pixels_test, AScreenOfRatioTwoRendersAStripOfTwiceThePixels) {
  ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
  const struct {
    const char* what;
    const char* text;
    const char* styles;
  } cases[] = {
      {"classic", "Sharp", ""},
      {"styled", "Sharp", "[Style Params]\nSmooth=1\nStroke 1 Width=2\nOuter Glow Size=4\n"},
      // The letters' spacing doubles with them.
      {"lines", "Two\\nlines", "[Style Params]\nAlign=2\nLine Spacing=80\nLetter Spacing=3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_settings(QByteArray("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
                              "[Fill Params]\nOutside Width=2\nDiffusion=4\n"
                              "[Font Params]\nSize=20\nBold=1\nText=") +
                   c.text + "\n" + c.styles);
    main_window& w = show();
    ASSERT_EQ(w.devicePixelRatioF(), 2.0);
    for (platform::paint_box* strip : {source_strip(), output_strip()}) {
      EXPECT_EQ(strip->pixel_ratio(), 2.0);
      EXPECT_EQ(strip->surface().width(), 2 * strip->width());
      EXPECT_EQ(strip->surface().height(), 2 * strip->height());
    }
    // Every size is doubled, not the picture: the same pixels as the
    // headless renderer's at --scale 2.
    ASSERT_TRUE(render_and_wait());
    EXPECT_EQ(w.model().font.size, 20);
    // Shown one canvas pixel to one screen pixel, not scaled again.
    const QImage canvas = output_strip()->surface().image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(output_strip()->grab().toImage().convertToFormat(QImage::Format_RGB32) == canvas);
    ASSERT_EQ(save_as(path("window.png"), QStringLiteral("PNG image (*.png)")), QString());
    const QImage saved(path("window.png"));
    EXPECT_EQ(saved.size(), 2 * output_strip()->size());
    EXPECT_TRUE(test_files::contents(path("window.png")) == render_headless({}));
    ASSERT_EQ(save_as(path("clear.png"), QStringLiteral("PNG image, transparent background (*.png)")), QString());
    EXPECT_TRUE(test_files::contents(path("clear.png")) == render_headless({"--transparent"}));
  }
}
