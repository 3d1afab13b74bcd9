// Live Preview of the real window: it renders at start-up, after every
// resize, maximise and restore and after every change, at once and without
// the start timer; nothing blanks the picture afterwards; a title too wide
// is cut to the strip with a note over it and no box, and typing is never
// interrupted; Render still gives the box.
#include <QElapsedTimer>

#include "app/render_controller.h"
#include "render/source_raster.h"
#include "window_fixture.h"

namespace {

const char* const live_window =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\nLive Preview=1\n"
    "[Font Params]\nText=Live\nSize=30\nBold=1\n";

class live_preview_test : public window_test {
 protected:
  // Pixels of the output strip that are not the background colour.
  int title_pixels() const {
    const platform::canvas& c = output_strip()->surface();
    const platform::bgr_color bg = window_->model().background_color;
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != bg;
    return n;
  }

  // The picture is there once the window is idle, and still there after
  // the events that follow have all been handled.
  void expect_picture_stays(const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(wait_idle());
    EXPECT_GT(title_pixels(), 300);
    bool turned = false;
    QTimer::singleShot(0, window_.get(), [&] { turned = true; });
    ASSERT_TRUE(wait_until([&] { return turned; }));
    settle();
    ASSERT_TRUE(wait_idle());
    EXPECT_GT(title_pixels(), 300);
  }

  render_controller* controller() const { return window_->findChild<render_controller*>(); }
  QLabel* note() const { return child<QLabel>("too_wide_note"); }
};

}  // namespace

TEST_F(live_preview_test, RendersAtStartUpAndAfterEveryResizeMaximiseAndRestoreAndTheNewPictureStays) {
  // Passes long enough to serve the event loop: large bold text at the
  // deepest edge width.
  write_settings("[Window]\nX=10\nY=10\nSize X=900\nSize Y=520\nLive Preview=1\n"
                 "[Fill Params]\nMax Edge Width=33\nTransition Width=8\nOutside Width=4\n"
                 "[Font Params]\nSize=80\nBold=1\n");
  main_window& w = show();
  expect_picture_stays("start-up");

  const QSize before = output_strip()->surface().image().size();
  w.resize(w.width() + 80, w.height() + 40);
  expect_picture_stays("a resize");
  EXPECT_NE(output_strip()->surface().image().size(), before);

  w.showMaximized();
  ASSERT_TRUE(wait_until([&] { return w.isMaximized(); }));
  expect_picture_stays("a maximise");
  w.showNormal();
  ASSERT_TRUE(wait_until([&] { return !w.isMaximized(); }));
  expect_picture_stays("a restore");

  // A render stopped from outside (the window's state changing while the
  // pass runs) starts again by itself.
  during_pass([&] {
    QWindowStateChangeEvent restored(Qt::WindowMaximized);
    QCoreApplication::sendEvent(&w, &restored);
  });
  w.resize(w.width() - 40, w.height());
  expect_picture_stays("a pass stopped from outside");
  EXPECT_TRUE(ran_inside_pass_);
}

// A change starts its pass at once: no start timer, the output strip's
// paint already asked for.
TEST_F(live_preview_test, AChangeStartsItsPassAtOnceWithoutTheStartTimer) {
  write_settings(live_window);
  main_window& w = show();
  ASSERT_TRUE(wait_idle());
  child<platform::scroll_bar>("trans_bar")->setValue(7);
  EXPECT_TRUE(w.rendering());
  EXPECT_FALSE(render_timer()->enabled());
  EXPECT_TRUE(output_strip()->paint_pending() || output_strip()->painting());
  ASSERT_TRUE(wait_idle());
  // The controls stay enabled throughout a live pass.
  EXPECT_TRUE(text_edit()->isEnabled());
}

// Typing a title wider than the window: no box at any pause, nothing lost
// of what is typed (also while a pass runs), the part that fits shown with
// the note over the strip. Render then gives the box.
TEST_F(live_preview_test, ATitleTooWideIsCutWithANoteAndNoBoxAndRenderStillGivesTheBox) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\nLive Preview=1\n"
                 "[Fill Params]\nMax Edge Width=33\nTransition Width=8\n[Font Params]\nText=The\nSize=40\nBold=1\n");
  show();
  ASSERT_TRUE(wait_idle());
  ASSERT_TRUE(activate());
  EXPECT_FALSE(note()->isVisible());
  bool box_seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { box_seen = box_seen || QApplication::activeModalWidget(); });
  watch.start(1);

  text_edit()->setFocus();
  text_edit()->end(false);
  for (const char* words : {" Quick", " Brown", " Fox"}) {
    QTest::keyClicks(text_edit(), QString::fromLatin1(words));
    ASSERT_TRUE(wait_idle());
  }
  // " Jumps" typed while a pass runs.
  during_pass([this] { QTest::keyClicks(text_edit(), QStringLiteral(" Jumps")); });
  QTest::keyClicks(text_edit(), QStringLiteral(" Over"));
  ASSERT_TRUE(wait_idle());
  ASSERT_TRUE(ran_inside_pass_);
  QTest::keyClicks(text_edit(), QStringLiteral(" The Lazy Dog"));
  ASSERT_TRUE(wait_idle());
  watch.stop();

  EXPECT_FALSE(box_seen);
  // " Jumps" came while the pass that " Over" started ran.
  EXPECT_EQ(text_edit()->text(), QStringLiteral("The Quick Brown Fox Over Jumps The Lazy Dog"));
  EXPECT_TRUE(note()->isVisible());
  EXPECT_EQ(note()->text(), QStringLiteral("The title is wider than the window: enlarge it or reduce the font"));
  EXPECT_GT(title_pixels(), 300);

  QString shown;
  answer_next_box(&shown);
  render_button()->click();
  ASSERT_TRUE(wait_until([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QString::fromLatin1(render::text_too_big_message));
  ASSERT_TRUE(wait_idle());

  // Short enough again: the note goes.
  text_edit()->setText(QStringLiteral("The"));
  QTest::keyClick(text_edit(), Qt::Key_Return);
  ASSERT_TRUE(wait_idle());
  EXPECT_FALSE(note()->isVisible());
}

// A title too wide when the window starts: the note shows from the first
// picture on.
TEST_F(live_preview_test, ATitleTooWideAtStartUpShowsTheNote) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\nLive Preview=1\n"
                 "[Font Params]\nText=The Quick Brown Fox Jumps\nSize=48\nBold=1\n");
  show();
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(note()->isVisible());
  EXPECT_TRUE(output_strip()->geometry().contains(note()->geometry().topLeft()));
  EXPECT_GT(title_pixels(), 300);
}

// A change to a styled title: while the new pass works, the strip keeps the
// last picture, which its rows replace as they come.
TEST_F(live_preview_test, TheLastPictureStaysWhileTheNextStyledPassWorks) {
  write_settings("[Window]\nX=10\nY=10\nSize X=900\nSize Y=520\nLive Preview=1\n"
                 "[Font Params]\nText=Live\nSize=80\nBold=1\n"
                 "[Style Params]\nSmooth=1\nOuter Glow Size=20\nBevel Style=1\n");
  show();
  ASSERT_TRUE(wait_idle());
  const QImage last = output_strip()->surface().image().copy();
  ASSERT_GT(title_pixels(), 300);
  int during = -1;
  during_pass([&] { during = title_pixels(); });
  child<platform::scroll_bar>("trans_bar")->setValue(5);
  ASSERT_TRUE(wait_idle());
  ASSERT_TRUE(ran_inside_pass_);
  EXPECT_GT(during, 300);
  EXPECT_FALSE(output_strip()->surface().image() == last);
}

// The style pass shows its rows as they finish, and the strip is drawn on
// the screen at most once a frame (16 ms), however many rows come.
TEST_F(live_preview_test, StyledRowsAreShownAsTheyFinishAtMostOnceAFrame) {
  write_settings(QByteArray(live_window) + "[Style Params]\nSmooth=1\nOuter Glow Size=12\nStroke 1 Width=3\n");
  show();
  ASSERT_TRUE(wait_idle());
  int row_reports = 0;
  QObject::connect(controller(), &render_controller::rows_shown, [&](int, int) { ++row_reports; });
  struct paints_t : QObject {
    std::vector<qint64> at;
    QElapsedTimer clock;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) at.push_back(clock.elapsed());
      return false;
    }
  } paints;
  paints.clock.start();
  output_strip()->installEventFilter(&paints);
  child<platform::scroll_bar>("trans_bar")->setValue(5);
  ASSERT_TRUE(wait_idle());
  settle();
  output_strip()->removeEventFilter(&paints);
  EXPECT_GT(row_reports, 1);
  EXPECT_GT(title_pixels(), 300);
  // At most one paint a frame: over the pass's whole time, however long a
  // loaded machine makes it, no more paints than frames (and the first and
  // last, which need not wait for one). A bound that a slow run only loosens.
  const qint64 span = paints.at.empty() ? 0 : paints.at.back() - paints.at.front();
  EXPECT_LE(qint64(paints.at.size()), 2 + span / 15) << paints.at.size() << " paints in " << span << " ms";
}
