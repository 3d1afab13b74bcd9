// The same settings and the same strip give the same picture in the window
// and from titlora-render.
#include <QElapsedTimer>

#include "app/window_fixture.h"
#include "cli_fixture.h"
#include "platform/controls.h"
#include "platform/paint_box.h"

namespace {

class WindowMatch : public WindowTest {
 protected:
  // Presses Render and waits until the window has given the button back.
  QImage render_in_window(TMainForm& f) {
    f.RenderBitBtn->click();
    QElapsedTimer t;
    t.start();
    while ((f.rendering || f.TextTargetPaintBox->painting() || f.TargetTimer->enabled()) && t.elapsed() < 20000)
      QTest::qWait(5);
    EXPECT_FALSE(f.rendering);
    return f.TextTargetPaintBox->canvas().image().copy();
  }

  QImage render_headless(TMainForm& f, QStringList extra) {
    const platform::t_canvas& strip = f.TextSourcePaintBox->canvas();
    const QSize swatch = f.InsidePaintBox->size();
    const QStringList args = QStringList{"--settings", "titlora.ini", "--strip",
                                         QStringLiteral("%1x%2").arg(strip.width()).arg(strip.height()), "--swatch",
                                         QStringLiteral("%1x%2").arg(swatch.width()).arg(swatch.height()), "-o",
                                         "headless.png"} +
                             extra;
    const cli_fixture::t_run r = cli_fixture::run_in(dir_.path(), args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QImage(path("headless.png")).convertToFormat(QImage::Format_RGB32);
  }
};

}  // namespace

TEST_F(WindowMatch, RenderAndReplayGiveTheWindowsPictures) {
  // A tiled bitmap on the inside, a blended rim, a diffuse shadow, bold text.
  QImage tile(13, 11, QImage::Format_RGB32);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) tile.setPixel(x, y, qRgb(20 * x, 255 - 20 * y, (x * y) % 256));
  ASSERT_TRUE(tile.save(path("tile.bmp")));
  write_settings(QStringLiteral("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
                                "[Fill Params]\nOutside Width=3\nTransition Width=4\nDiffusion=6\nShadow X=3\n"
                                "Shadow Y=2\nInside Plain Colr=0\nInside Bitmap=%1\nBackground Colr Value=3158064\n"
                                "[Font Params]\nText=Wy&Q!\nSize=30\nBold=1\n")
                     .arg(path("tile.bmp"))
                     .toUtf8());
  TMainForm& f = show();
  const QImage window = render_in_window(f);
  const QImage headless = render_headless(f, {});
  ASSERT_EQ(headless.size(), window.size());
  EXPECT_TRUE(headless == window);

  // The window's next Render replays the depths, with the tiles anchored at
  // the text bounds: so does --replay.
  const QImage window_replay = render_in_window(f);
  EXPECT_FALSE(window_replay == window);
  EXPECT_TRUE(render_headless(f, {"--replay"}) == window_replay);
}
