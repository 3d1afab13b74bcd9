// The render switch of the real window: Render and Stop, the locked
// controls, the delayed start, and every way a render is interrupted.
#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMenu>

#include "platform/controls.h"
#include "platform/paint_box.h"
#include "window_fixture.h"

using platform::TColor;

namespace {

// Runs act once, from the event loop, as soon as a render pass serves it:
// the next paint of the output strip that starts a pass posts it first.
void during_pass(TMainForm& f, std::function<void()> act) {
  auto original = f.TextTargetPaintBox->on_paint;
  auto done = std::make_shared<bool>(false);
  f.TextTargetPaintBox->on_paint = [&f, original, act, done](platform::t_paint_box& b) {
    if (f.rendering && !*done) {
      *done = true;
      QTimer::singleShot(0, &f, act);
    }
    original(b);
  };
}

// Waits until no render is armed or running.
bool wait_idle(TMainForm& f, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while ((f.rendering || f.TextTargetPaintBox->painting() || f.TargetTimer->enabled()) && t.elapsed() < ms)
    QTest::qWait(5);
  return !f.rendering && !f.TextTargetPaintBox->painting();
}

int pixels_not(const platform::t_canvas& c, TColor colour) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != colour;
  return n;
}

bool locked_set_enabled(TMainForm& f) {
  return f.SaveAsItm->isEnabled() && f.ClipItm->isEnabled() && f.HelpMenu->menuAction()->isEnabled() &&
         f.FontFillingGroupBox->isEnabled() && f.ShadowsGroupBox->isEnabled() && f.FontButton->isEnabled() &&
         f.TextEdit->isEnabled();
}

class RenderControlTest : public WindowTest {
 protected:
  TMainForm& show_default() {
    write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n");
    return show();
  }

  // A window whose full pass takes long enough to be interrupted from the
  // event loop: large bold text at the deepest edge width.
  TMainForm& show_heavy() {
    write_settings(
        "[Window]\nX=10\nY=10\nSize X=900\nSize Y=520\n"
        "[Fill Params]\nMax Edge Width=33\nTransition Width=8\nOutside Width=4\n"
        "[Font Params]\nSize=80\nBold=1\n");
    return show();
  }
};

}  // namespace

TEST_F(RenderControlTest, RenderPaintsTheTitleAndGivesTheButtonBack) {
  TMainForm& f = show_default();
  f.RenderBitBtn->click();
  EXPECT_TRUE(f.rendering);
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Stop"));
  EXPECT_TRUE(f.RenderBitBtn->cancel());
  EXPECT_FALSE(f.RenderBitBtn->is_default());
  EXPECT_FALSE(f.SaveAsItm->isEnabled());
  EXPECT_FALSE(f.FontFillingGroupBox->isEnabled());
  EXPECT_FALSE(f.TextEdit->isEnabled());
  EXPECT_TRUE(f.ExitItm->isEnabled());
  ASSERT_TRUE(wait_idle(f));
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Render"));
  EXPECT_EQ(f.RenderBitBtn->kind(), platform::bkYes);
  EXPECT_FALSE(f.RenderBitBtn->cancel());
  EXPECT_TRUE(locked_set_enabled(f));
  EXPECT_FALSE(f.text_comparer->get_first());
  const platform::t_canvas& out = f.TextTargetPaintBox->canvas();
  EXPECT_GT(pixels_not(out, platform::clSilver), 500);
  // Red rim, yellow inside and grey shadow, all present.
  int red = 0, yellow = 0, grey = 0;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const TColor p = out.pixel(x, y);
      red += p == platform::clRed;
      yellow += p == platform::clYellow;
      grey += p == platform::clGray;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(yellow, 100);
  EXPECT_GT(grey, 100);

  // A second render of the same text replays the depths: the same picture.
  const QImage first_picture = out.image().copy();
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  EXPECT_EQ(out.image(), first_picture);
}

TEST_F(RenderControlTest, StopWithin400msLeavesOnlyTheBackground) {
  TMainForm& f = show_heavy();
  const bool first_before = f.text_comparer->get_first();
  f.RenderBitBtn->click();
  f.RenderBitBtn->click();
  EXPECT_FALSE(f.rendering);
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Render"));
  EXPECT_TRUE(locked_set_enabled(f));
  QTest::qWait(600);  // the tick still comes and repaints the strip
  EXPECT_FALSE(f.TargetTimer->enabled());
  EXPECT_EQ(pixels_not(f.TextTargetPaintBox->canvas(), platform::clSilver), 0);
  EXPECT_EQ(f.text_comparer->get_first(), first_before);
}

TEST_F(RenderControlTest, StopAndRenderAgainKeepTheFirstSchedule) {
  TMainForm& f = show_heavy();
  QElapsedTimer t;
  t.start();
  f.RenderBitBtn->click();
  QTest::qWait(250);
  const qint64 second = t.elapsed();
  f.RenderBitBtn->click();
  f.RenderBitBtn->click();
  qint64 started = -1;
  during_pass(f, [&] { started = t.elapsed(); });
  ASSERT_TRUE(wait_idle(f));
  EXPECT_GE(started, 370);
  EXPECT_LT(started - second, 350);  // 400 ms after the first press, not the second
}

TEST_F(RenderControlTest, StopDuringAFullPassKeepsTheNextRenderFull) {
  TMainForm& f = show_heavy();
  during_pass(f, [&] { f.RenderBitBtn->click(); });
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  EXPECT_FALSE(f.rendering);
  EXPECT_TRUE(f.text_comparer->get_first());
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Render"));
  EXPECT_TRUE(locked_set_enabled(f));
}

TEST_F(RenderControlTest, EscDuringAReplayStopsItAndTheNextRenderIsAReplayAgain) {
  TMainForm& f = show_heavy();
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  ASSERT_FALSE(f.text_comparer->get_first());
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  during_pass(f, [&] { QTest::keyClick(&f, Qt::Key_Escape); });
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Render"));
  EXPECT_FALSE(f.text_comparer->get_first());
}

TEST_F(RenderControlTest, AResizeDuringAPassStopsItAndMarksAFullPass) {
  TMainForm& f = show_heavy();
  during_pass(f, [&] { f.resize(f.width() + 40, f.height() + 20); });
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  EXPECT_FALSE(f.rendering);
  EXPECT_TRUE(f.text_comparer->get_first());
  EXPECT_TRUE(locked_set_enabled(f));
}

TEST_F(RenderControlTest, ACloseDuringAPassClosesAbout400msLaterAndSaves) {
  TMainForm& f = show_heavy();
  QElapsedTimer t;
  qint64 asked = -1;
  during_pass(f, [&] {
    t.start();
    asked = 0;
    f.close();
    EXPECT_TRUE(f.isVisible());  // refused once
  });
  f.RenderBitBtn->click();
  QElapsedTimer limit;
  limit.start();
  while (f.isVisible() && limit.elapsed() < 20000) QTest::qWait(5);
  ASSERT_EQ(asked, 0);
  EXPECT_FALSE(f.isVisible());
  EXPECT_GE(t.elapsed(), 350);
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(read_settings().contains("Text=Titlora!"));
}

TEST_F(RenderControlTest, StopRenderingWhileIdleOnlyMarksAFullPass) {
  TMainForm& f = show_heavy();
  f.RenderBitBtn->click();
  ASSERT_TRUE(wait_idle(f));
  ASSERT_FALSE(f.text_comparer->get_first());
  f.FormDeactivate();  // switching to another program
  EXPECT_TRUE(f.text_comparer->get_first());
  EXPECT_EQ(f.RenderBitBtn->text(), QStringLiteral("&Render"));
  bool handled = true;
  f.app_message({platform::WM_NCLBUTTONDOWN, platform::SC_RESTORE, 0}, handled);  // any message with 0xF120
  EXPECT_FALSE(handled);
}
