// The layer's widgets keep the semantics the program's handlers rely on.
#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/paint_box.h"

using namespace platform;

TEST(ScrollBarWidget, FollowsItsRangeAndReportsUserMovesOnce) {
  scroll_range r(0, 999, 0, 1, 4);
  int changes = 0;
  r.on_change = [&] { ++changes; };
  scroll_bar bar(Qt::Horizontal, r);
  r.set_max(12);
  r.set_position(30);
  EXPECT_EQ(bar.maximum(), 12);
  EXPECT_EQ(bar.value(), 12);
  EXPECT_EQ(changes, 1);
  bar.triggerAction(QAbstractSlider::SliderSingleStepSub);  // the user's arrow
  EXPECT_EQ(r.position(), 11);
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(r.set_max(-1), error);
  EXPECT_EQ(bar.minimum(), 0);  // Qt alone would have moved the minimum
  EXPECT_EQ(bar.focusPolicy(), Qt::StrongFocus);
}

TEST(RadioButtonWidget, CheckingByCodeClicksAndUnchecksThePeer) {
  radio_state plain, bmp;
  radio_state::pair(plain, bmp);
  int plain_clicks = 0, bmp_clicks = 0;
  plain.on_click = [&] { ++plain_clicks; };
  bmp.on_click = [&] { ++bmp_clicks; };
  QWidget parent;
  radio_button a(QStringLiteral("Plain"), plain, &parent), b(QStringLiteral("Bitmap"), bmp, &parent);
  plain.set_checked(true);
  EXPECT_EQ(plain_clicks, 1);
  EXPECT_TRUE(a.isChecked());
  bmp.set_checked(false);  // unchecking runs nothing
  EXPECT_EQ(bmp_clicks, 0);
  b.click();  // the user's click
  EXPECT_EQ(bmp_clicks, 1);
  EXPECT_TRUE(b.isChecked());
  EXPECT_FALSE(a.isChecked());
  EXPECT_FALSE(plain.checked());
}

// A long interval that never ends during the test: enabling the running
// timer again must not start its interval over, so the time left before
// its tick only ever falls.
TEST(Timer, EnablingARunningTimerKeepsItsSchedule) {
  interval_timer timer(10 * 60 * 1000);
  int ticks = 0;
  timer.on_timer = [&] { ++ticks; };
  timer.set_enabled(true);
  const int at_start = timer.remaining_ms();
  QTRY_VERIFY(timer.remaining_ms() < at_start);  // some of the interval has gone by
  const int before = timer.remaining_ms();
  timer.set_enabled(true);  // would restart a QTimer
  EXPECT_TRUE(timer.enabled());
  EXPECT_LE(timer.remaining_ms(), before);
  EXPECT_EQ(ticks, 0);
}

TEST(PaintBox, PaintsLaterFromTheLoopAndHoldsBackAPaintDuringItsOwn) {
  paint_box box;
  box.resize(20, 10);
  box.show();
  int paints = 0;
  box.on_paint = [&](paint_box& b) {
    ++paints;
    if (paints == 1) {
      b.invalidate();  // asked for while painting: held back
      QCoreApplication::processEvents();
      EXPECT_EQ(paints, 1);
    }
    b.surface().set_pixel(0, 0, colors::red);
  };
  QCoreApplication::processEvents();  // the size change's paint
  EXPECT_EQ(paints, 1);
  QCoreApplication::processEvents();  // ... and the one held back, after it
  EXPECT_EQ(paints, 2);
  box.invalidate();
  EXPECT_EQ(paints, 2);  // not at once
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(box.surface().pixel(0, 0), colors::red);
  EXPECT_EQ(box.surface().pixel(1, 0), box.face_color());  // cleared before each paint
}

TEST(PaintBox, KeepsEveryCanvasWhileAPaintRuns) {
  paint_box painter, other;
  painter.resize(10, 10);
  other.resize(10, 10);
  painter.show();
  other.show();
  QCoreApplication::processEvents();
  bool same_size_inside = false;
  painter.on_paint = [&](paint_box&) {
    other.resize(30, 30);  // as a window resize during a render would
    QCoreApplication::processEvents();
    same_size_inside = other.surface().width() == 10;
  };
  painter.invalidate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(same_size_inside);
  EXPECT_EQ(other.surface().width(), 30);  // applied once the paint returned
}

// The editing keys act on the text even where the window gives them another
// meaning; any other shortcut of the window comes first.
TEST(Edit, EditingKeysActOnTheTextAndOtherShortcutsComeFirst) {
  QMainWindow win;
  auto* edit = new line_edit(&win);
  win.setCentralWidget(edit);
  const auto shortcut = [&win](QKeyCombination key) {
    auto* act = new QAction(&win);
    act->setShortcut(QKeySequence(key));
    win.addAction(act);
    return act;
  };
  QSignalSpy copy(shortcut(Qt::CTRL | Qt::Key_C), &QAction::triggered);
  QSignalSpy cut(shortcut(Qt::CTRL | Qt::Key_X), &QAction::triggered);
  QSignalSpy select(shortcut(Qt::CTRL | Qt::Key_A), &QAction::triggered);
  QSignalSpy save(shortcut(Qt::CTRL | Qt::Key_S), &QAction::triggered);
  win.show();
  win.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  edit->setFocus();
  edit->setText(QStringLiteral("one two"));
  edit->setSelection(4, 3);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("one "));
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("one two"));
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("one two"));
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("one twoone two"));
  EXPECT_EQ(copy.count() + cut.count() + select.count(), 0);
  QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(save.count(), 1);
  EXPECT_GT(edit->maxLength(), 1'000'000);
}

TEST(BitBtn, TheNoKindMakesItTheCancelButton) {
  QMainWindow win;
  auto* btn = new glyph_button(QStringLiteral("&Render"), &win);
  win.setCentralWidget(btn);
  QSignalSpy clicked(btn, &QPushButton::clicked);
  win.show();
  win.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  QTest::keyClick(&win, Qt::Key_Escape);
  EXPECT_EQ(clicked.count(), 0);
  btn->set_kind(button_kind::no);
  EXPECT_TRUE(btn->cancel());
  QTest::keyClick(&win, Qt::Key_Escape);
  EXPECT_EQ(clicked.count(), 1);
  btn->set_kind(button_kind::yes);
  EXPECT_FALSE(btn->cancel());
  QTest::keyClick(&win, Qt::Key_Escape);
  EXPECT_EQ(clicked.count(), 1);
  btn->setFocus();
  QTest::keyClick(btn, Qt::Key_Return);  // Enter presses a focused button
  QTRY_COMPARE(clicked.count(), 2);
}

TEST(Application, TitleIsTheExecutableNameCapitalised) {
  EXPECT_EQ(application_title(), QStringLiteral("Platform_tests"));
  EXPECT_TRUE(program_directory().endsWith('/'));
}

TEST(Application, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  // The error box appears; close it from its own loop and check its text.
  QObject target;
  QTimer::singleShot(0, &target, [] { throw error("Unable to write to /x/titlora.ini"); });
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    shown = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
    box->close();
  });
  QTRY_COMPARE(shown, QStringLiteral("Unable to write to /x/titlora.ini."));
}
