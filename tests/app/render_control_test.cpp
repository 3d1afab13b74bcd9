// The render switch of the real window: Render and Stop, the locked
// controls, the delayed start, and every way a render is interrupted.
//
// An interruption is made from inside the pass (see during_pass), never by
// waiting for a time at which the pass is thought to run.
#include <QGroupBox>
#include <QMenu>

#include "window_fixture.h"

using platform::bgr_color;

namespace {

int pixels_not(const platform::canvas& c, bgr_color colour) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != colour;
  return n;
}

class render_control_test : public window_test {
 protected:
  main_window& show_default() {
    write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n");
    return show();
  }

  // A window whose passes have many text pixels to serve the event loop
  // at: large bold text at the deepest edge width.
  main_window& show_heavy() {
    write_settings(
        "[Window]\nX=10\nY=10\nSize X=900\nSize Y=520\n"
        "[Fill Params]\nMax Edge Width=33\nTransition Width=8\nOutside Width=4\n"
        "[Font Params]\nSize=80\nBold=1\n");
    return show();
  }

  // Save As, Copy, the Help menu, both group boxes, the font button and the
  // text box.
  bool locked_controls_enabled() const {
    return action("save_as_action")->isEnabled() && action("copy_action")->isEnabled() &&
           child<QMenu>("help_menu")->menuAction()->isEnabled() && child<QGroupBox>("areas_box")->isEnabled() &&
           child<QGroupBox>("shadows_box")->isEnabled() && child<QWidget>("font_button")->isEnabled() &&
           text_edit()->isEnabled();
  }

  // Renders, with act done from inside the pass; succeeds when the pass
  // had stopped right after act and the window came back.
  ::testing::AssertionResult act_stops_the_render(std::function<void()> act) {
    auto stopped = std::make_shared<bool>(false);
    during_pass([this, act, stopped] {
      act();
      *stopped = !window().rendering();
    });
    render_button()->click();
    if (!wait_idle()) return ::testing::AssertionFailure() << "the window did not come back";
    if (!ran_inside_pass_) return ::testing::AssertionFailure() << "act ran outside the pass";
    if (!*stopped) return ::testing::AssertionFailure() << "the render went on after act";
    return ::testing::AssertionSuccess();
  }

  // Counts the render timer's ticks, and records what they find.
  std::shared_ptr<int> count_ticks(std::function<void()> before = {}, std::function<void()> after = {}) {
    auto ticks = std::make_shared<int>(0);
    auto original = render_timer()->on_timer;
    render_timer()->on_timer = [ticks, original, before, after] {
      ++*ticks;
      if (before) before();
      original();
      if (after) after();
    };
    return ticks;
  }

  // The main window's own text on the source strip, as Enter takes it.
  void enter_text(const QString& text) {
    text_edit()->setText(text);
    QTest::keyClick(text_edit(), Qt::Key_Return);
    settle();
  }
};

}  // namespace

TEST_F(render_control_test, RenderPaintsTheTitleAndGivesTheButtonBack) {
  main_window& w = show_default();
  render_button()->click();
  EXPECT_TRUE(w.rendering());
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Stop"));
  EXPECT_TRUE(render_button()->cancel());
  EXPECT_FALSE(render_button()->is_default());
  EXPECT_FALSE(action("save_as_action")->isEnabled());
  EXPECT_FALSE(child<QGroupBox>("areas_box")->isEnabled());
  EXPECT_FALSE(text_edit()->isEnabled());
  EXPECT_TRUE(action("exit_action")->isEnabled());
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));
  EXPECT_EQ(render_button()->kind(), platform::button_kind::yes);
  EXPECT_FALSE(render_button()->cancel());
  EXPECT_TRUE(locked_controls_enabled());
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
  const platform::canvas& out = output_strip()->surface();
  EXPECT_GT(pixels_not(out, platform::colors::silver), 500);
  // Red rim, yellow inside and grey shadow, all present.
  int red = 0, yellow = 0, grey = 0;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const bgr_color p = out.pixel(x, y);
      red += p == platform::colors::red;
      yellow += p == platform::colors::yellow;
      grey += p == platform::colors::gray;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(yellow, 100);
  EXPECT_GT(grey, 100);

  // A second render of the same text replays the depths: the same picture.
  const QImage first_picture = out.image().copy();
  EXPECT_EQ(render_picture(), first_picture);
}

// The depth cache keeps its codes in a buffer of its own: the source strip
// goes on showing the text, black on silver, as it was drawn.
TEST_F(render_control_test, TheSourceStripShowsTheTextBlackOnSilverThroughFullPassAndReplay) {
  main_window& w = show_default();
  const QImage drawn = source_strip()->surface().image().copy();
  const platform::canvas& source = source_strip()->surface();
  const auto black_on_silver = [&] {
    int black = 0, other = 0;
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        const bgr_color p = source.pixel(x, y);
        black += p == platform::colors::black;
        other += p != platform::colors::black && p != platform::colors::silver;
      }
    return black > 100 && other == 0;
  };
  ASSERT_TRUE(black_on_silver());
  ASSERT_TRUE(w.depth_cache().needs_full_pass());
  ASSERT_TRUE(render_and_wait());  // a full pass
  EXPECT_TRUE(black_on_silver());
  EXPECT_EQ(source.image(), drawn);
  ASSERT_TRUE(render_and_wait());  // a replay
  EXPECT_EQ(source.image(), drawn);
}

// Render takes the text in the box first, as Enter would.
TEST_F(render_control_test, RenderTakesTheTextTypedWithoutEnter) {
  show_default();
  ASSERT_TRUE(activate());
  text_edit()->setFocus();
  const QImage old_text = render_picture();
  text_edit()->selectAll();
  QTest::keyClicks(text_edit(), QStringLiteral("Wq"));
  ASSERT_FALSE(source_strip()->paint_pending());  // typing alone draws nothing
  const QImage typed = render_picture();
  EXPECT_NE(typed, old_text);

  // The same text taken by Enter first gives the same picture.
  enter_text(QStringLiteral("Titlora!"));
  EXPECT_EQ(render_picture(), old_text);
  enter_text(QStringLiteral("Wq"));
  EXPECT_EQ(render_picture(), typed);
}

TEST_F(render_control_test, StopBeforeThePassLeavesOnlyTheBackground) {
  main_window& w = show_heavy();
  const bool full_before = w.depth_cache().needs_full_pass();
  render_button()->click();
  const auto ticks = count_ticks();
  render_button()->click();
  EXPECT_FALSE(w.rendering());
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));
  EXPECT_TRUE(locked_controls_enabled());
  // The tick still comes and repaints the strip, with no pass.
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(*ticks, 1);
  EXPECT_EQ(pixels_not(output_strip()->surface(), w.model().background_color), 0);
  EXPECT_EQ(w.depth_cache().needs_full_pass(), full_before);
}

// Render, Stop and Render again before the tick: the timer was never
// stopped, so the pass starts at the first press's tick.
TEST_F(render_control_test, StopAndRenderAgainKeepTheFirstSchedule) {
  main_window& w = show_heavy();
  render_button()->click();
  const auto ticks = count_ticks();
  render_button()->click();
  EXPECT_TRUE(render_timer()->enabled());
  render_button()->click();
  EXPECT_TRUE(render_timer()->enabled());
  int ticks_at_pass = -1;
  during_pass([&] { ticks_at_pass = *ticks; });
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(ran_inside_pass_);
  EXPECT_EQ(ticks_at_pass, 1);
  EXPECT_EQ(*ticks, 1);
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
}

// A full pass that was stopped leaves no usable cache: the next render is a
// full pass, and Enter on the same text does not change that.
TEST_F(render_control_test, StopDuringAFullPassKeepsTheNextRenderFull) {
  main_window& w = show_heavy();
  ASSERT_TRUE(act_stops_the_render([&] { render_button()->click(); }));
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));
  EXPECT_TRUE(locked_controls_enabled());

  ASSERT_TRUE(activate());
  text_edit()->setFocus();
  QTest::keyClick(text_edit(), Qt::Key_Return);
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  // And the next render, being full, leaves a cache for a replay.
  ASSERT_TRUE(render_and_wait());
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
}

TEST_F(render_control_test, EscDuringAReplayStopsItAndTheNextRenderIsAReplayAgain) {
  main_window& w = show_heavy();
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(act_stops_the_render([&] { QTest::keyClick(&w, Qt::Key_Escape); }));
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
}

TEST_F(render_control_test, AResizeDuringAPassStopsItAndMarksAFullPass) {
  main_window& w = show_heavy();
  ASSERT_TRUE(render_and_wait());
  ASSERT_TRUE(act_stops_the_render([&] { w.resize(w.width() - 40, w.height() - 20); }));
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  EXPECT_TRUE(locked_controls_enabled());
}

// A maximise or a restore reaches the window as a window-state change.
TEST_F(render_control_test, AWindowStateChangeStopsAPassAndMarksAFullPass) {
  main_window& w = show_heavy();
  ASSERT_TRUE(render_and_wait());
  // Restored from maximised, as the window system reports it while the pass
  // serves the event loop.
  ASSERT_TRUE(act_stops_the_render([&] {
    QWindowStateChangeEvent restored(Qt::WindowMaximized);
    QCoreApplication::sendEvent(&w, &restored);
  }));
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));

  // While idle it only marks a full pass.
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());
  QWindowStateChangeEvent restored(Qt::WindowMaximized);
  QCoreApplication::sendEvent(&w, &restored);
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  EXPECT_TRUE(idle());
}

// Another window of the program taking the focus, as switching to another
// program does.
TEST_F(render_control_test, LosingTheFocusWhileIdleOnlyMarksAFullPass) {
  main_window& w = show_default();
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());
  ASSERT_TRUE(activate());
  QWidget other;
  other.resize(100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, patience_ms));
  EXPECT_TRUE(wait_until([&] { return w.depth_cache().needs_full_pass(); }));
  EXPECT_EQ(render_button()->text(), QStringLiteral("&Render"));
  EXPECT_TRUE(idle());
}

// A close during a pass is refused once, stops the pass, and is asked again
// by the render timer's next tick, which closes the window and saves.
TEST_F(render_control_test, ACloseDuringAPassClosesAtTheNextTickAndSaves) {
  main_window& w = show_heavy();
  std::vector<std::string> events;
  during_pass([&] {
    w.close();
    events.push_back(w.isVisible() ? "close refused" : "closed at once");
    if (w.rendering()) events.push_back("the render goes on");
  });
  render_button()->click();
  count_ticks(
      [&] {
        if (events.empty()) return;  // the tick that starts the pass
        events.push_back(w.rendering() ? "tick during the render" : "tick after the render");
      },
      [&] {
        if (events.size() > 1 && !w.isVisible()) events.push_back("closed by the tick");
      });
  ASSERT_TRUE(wait_until([&] { return !w.isVisible(); }));
  ASSERT_TRUE(ran_inside_pass_);
  EXPECT_EQ(events, (std::vector<std::string>{"close refused", "tick after the render", "closed by the tick"}));
  EXPECT_TRUE(read_settings().contains("Text=Titlora!"));
}
