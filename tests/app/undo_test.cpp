// Effects > Undo and Redo in the real window: every kind of change undone
// and redone through the controls and dialogs a user would use, the depth
// of the history, a held control as one step, the text box keeping its own
// Ctrl+Z, the picture of a restored look, and the lock during a render.
#include <QColorDialog>
#include <QFontDialog>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include "app/style_dialog.h"
#include "settings/look_history.h"
#include "window_fixture.h"

namespace {

const char* const styled_window =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
    "[Fill Params]\nOutside Width=2\nTransition Width=3\n"
    "[Font Params]\nText=Undone\nSize=30\nBold=1\n";

class undo_test : public window_test {
 protected:
  settings::look look() { return settings::look_of(window().model(), window().style()); }
  void undo() { action("undo_action")->trigger(); }
  void redo() { action("redo_action")->trigger(); }
  platform::scroll_bar* bar(const char* name) const { return child<platform::scroll_bar>(name); }

  // Every control shows what the model holds.
  void expect_controls_in_line(const char* what) {
    SCOPED_TRACE(what);
    settings::effect_model& m = window().model();
    const std::pair<const char*, platform::scroll_range*> bars[] = {
        {"tot_wid_bar", &m.tot_wid}, {"trans_bar", &m.trans}, {"outside_bar", &m.outside},
        {"diffusion_bar", &m.diffusion}, {"x_bar", &m.x}, {"y_bar", &m.y}};
    for (const auto& [name, range] : bars) {
      EXPECT_EQ(bar(name)->value(), range->position()) << name;
      EXPECT_EQ(bar(name)->maximum(), range->max()) << name;
    }
    EXPECT_EQ(label_text("tot_wid_value"), QString::number(m.tot_wid.position()));
    EXPECT_EQ(label_text("trans_value"), QString::number(m.trans.position()));
    EXPECT_EQ(label_text("outside_value"), QString::number(m.outside.position()));
    EXPECT_EQ(child<QAbstractButton>("inside_bmp_button")->isChecked(), m.inside_bmp.checked());
    EXPECT_EQ(child<QAbstractButton>("inside_plain_button")->isChecked(), m.inside_plain.checked());
    EXPECT_EQ(child<QAbstractButton>("shadowing_box")->isChecked(), m.shadowing);
  }

  style_dialog* open_style_dialog() {
    action("style_action")->trigger();
    return window_->findChild<style_dialog*>(QStringLiteral("style_dialog"));
  }
};

void choose_colour_in_next_dialog(QColor colour) {
  window_test::on_next_dialog([colour](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    dlg->setCurrentColor(colour);
    dlg->accept();
  });
}

}  // namespace

TEST_F(undo_test, EachKindOfChangeUndoesAndRedoes) {
  write_settings(styled_window);
  show();
  EXPECT_EQ(action("undo_action")->text(), QStringLiteral("&Undo"));
  EXPECT_EQ(action("undo_action")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(action("redo_action")->text(), QStringLiteral("&Redo"));
  EXPECT_EQ(action("redo_action")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  EXPECT_FALSE(action("undo_action")->isEnabled());  // nothing done yet
  EXPECT_FALSE(action("redo_action")->isEnabled());

  // Transition and Outside high, so that lowering Tot Width moves both.
  bar("trans_bar")->setValue(9);
  bar("outside_bar")->setValue(3);
  struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"Tot Width lowered", [&] { bar("tot_wid_bar")->setValue(5); }},
      {"fill kind", [&] { child<QAbstractButton>("inside_bmp_button")->click(); }},
      {"shadow switched on", [&] { child<QAbstractButton>("shadowing_box")->click(); }},
      {"background colour",
       [&] {
         choose_colour_in_next_dialog(QColor(10, 200, 30));
         child<QAbstractButton>("background_button")->click();
       }},
      {"font",
       [&] {
         on_next_dialog([](QWidget* d) {
           auto* dlg = qobject_cast<QFontDialog*>(d);
           ASSERT_NE(dlg, nullptr);
           QFont font = dlg->currentFont();
           font.setPointSize(20);
           font.setItalic(true);
           dlg->setCurrentFont(font);
           dlg->accept();
         });
         child<QAbstractButton>("font_button")->click();
       }},
      {"a stroke in the Style dialog",
       [&] { open_style_dialog()->findChild<QSpinBox*>(QStringLiteral("stroke_1_width_spin"))->setValue(4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const settings::look before = look();
    c.change();
    const settings::look after = look();
    ASSERT_FALSE(after == before);
    ASSERT_TRUE(action("undo_action")->isEnabled());
    EXPECT_FALSE(action("redo_action")->isEnabled());
    undo();
    EXPECT_TRUE(look() == before);
    expect_controls_in_line("undone");
    EXPECT_TRUE(action("redo_action")->isEnabled());
    redo();
    EXPECT_TRUE(look() == after);
    expect_controls_in_line("redone");
  }
  // The Style dialog follows the steps while it is open, and takes the
  // keys itself outside its number fields.
  auto* d = window_->findChild<style_dialog*>(QStringLiteral("style_dialog"));
  auto* spin = d->findChild<QSpinBox*>(QStringLiteral("stroke_1_width_spin"));
  undo();
  EXPECT_EQ(spin->value(), 0);
  redo();
  EXPECT_EQ(spin->value(), 4);
  d->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d, patience_ms));
  auto* list = d->findChild<QListWidget*>(QStringLiteral("effect_list"));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(spin->value(), 0);
  EXPECT_EQ(window().style().stroke_width[0], 0);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(spin->value(), 4);
  // The text and the window's size are no steps.
  text_edit()->setText(QStringLiteral("Other"));
  QTest::keyClick(text_edit(), Qt::Key_Return);
  window().resize(window().width() + 40, window().height());
  undo();
  EXPECT_EQ(window().style().stroke_width[0], 0);
  EXPECT_EQ(text_edit()->text(), QStringLiteral("Other"));
}

// Sixty changes back one at a time to the start, and forward again; a new
// change after undoing drops what could have been redone.
TEST_F(undo_test, SixtyStepsGoBackAndForthAndANewChangeDropsTheRedo) {
  show();
  std::vector<settings::look> seen{look()};
  const char* const bars[] = {"x_bar", "y_bar", "diffusion_bar"};
  for (int i = 0; i < 60; ++i) {
    platform::scroll_bar* b = bar(bars[i % 3]);
    b->setValue(b->value() == b->maximum() ? b->minimum() : b->value() + 1);
    seen.push_back(look());
  }
  for (int i = 59; i >= 0; --i) {
    ASSERT_TRUE(action("undo_action")->isEnabled()) << i;
    undo();
    ASSERT_TRUE(look() == seen[std::size_t(i)]) << i;
  }
  EXPECT_FALSE(action("undo_action")->isEnabled());
  expect_controls_in_line("at the start");
  for (int i = 1; i <= 60; ++i) redo();
  EXPECT_TRUE(look() == seen.back());
  EXPECT_FALSE(action("redo_action")->isEnabled());

  for (int i = 0; i < 5; ++i) undo();
  bar("trans_bar")->setValue(1);
  EXPECT_FALSE(action("redo_action")->isEnabled());
  undo();
  EXPECT_TRUE(look() == seen[55]);
}

// A bar or a slider dragged with the mouse held, or moved by a key held
// down, is one step however many values it passes; separate presses are
// separate steps.
TEST_F(undo_test, AHeldControlIsOneStep) {
  show();
  platform::scroll_bar* x = bar("x_bar");
  const int start = x->value();

  QTest::mousePress(x, Qt::LeftButton, {}, QPoint(x->width() / 2, x->height() / 2));
  for (int v : {start + 3, start + 6, start + 9}) x->setValue(v);  // as the drag goes
  QTest::mouseRelease(x, Qt::LeftButton, {}, QPoint(x->width() / 2, x->height() / 2));
  ASSERT_NE(x->value(), start);
  undo();
  EXPECT_EQ(x->value(), start);
  EXPECT_FALSE(action("undo_action")->isEnabled());

  x->setValue(10);
  QTest::keyPress(x, Qt::Key_Right);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(x, &repeat);
  }
  QTest::keyRelease(x, Qt::Key_Right);
  const int held_to = x->value();
  EXPECT_EQ(std::abs(held_to - 10), 4);
  QTest::keyClick(x, Qt::Key_Right);
  QTest::keyClick(x, Qt::Key_Right);
  undo();
  undo();
  EXPECT_EQ(x->value(), held_to);
  undo();
  EXPECT_EQ(x->value(), 10);
  undo();
  EXPECT_EQ(x->value(), start);
  EXPECT_FALSE(action("undo_action")->isEnabled());

  // A slider of the Style dialog dragged likewise.
  style_dialog* d = open_style_dialog();
  d->findChild<QListWidget*>(QStringLiteral("effect_list"))->setCurrentRow(2);
  auto* slider = d->findChild<QSlider*>(QStringLiteral("outer_glow_size_slider"));
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(slider->isVisible());
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
  for (int v : {4, 9, 15}) slider->setValue(v);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
  ASSERT_EQ(window().style().outer_glow_size, 15);
  undo();
  EXPECT_EQ(window().style().outer_glow_size, 0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_FALSE(action("undo_action")->isEnabled());
}

// In the text box Ctrl+Z and Ctrl+Shift+Z are the text's; anywhere else in
// the window they are the look's.
TEST_F(undo_test, CtrlZInTheTextBoxIsTheTextsUndo) {
  main_window& w = show();
  ASSERT_TRUE(activate());
  platform::scroll_bar* x = bar("x_bar");
  const int start = x->value();
  x->setValue(start + 5);
  const QString text = text_edit()->text();
  text_edit()->setFocus();
  QTest::keyClicks(text_edit(), QStringLiteral("abc"));
  ASSERT_EQ(text_edit()->text(), text + QStringLiteral("abc"));

  QTest::keyClick(text_edit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text_edit()->text(), text);
  EXPECT_EQ(x->value(), start + 5);
  QTest::keyClick(text_edit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(text_edit()->text(), text + QStringLiteral("abc"));
  EXPECT_EQ(x->value(), start + 5);

  x->setFocus();
  QTest::keyClick(x, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(x->value(), start);
  QTest::keyClick(x, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(x->value(), start + 5);
  EXPECT_EQ(text_edit()->text(), text + QStringLiteral("abc"));
  EXPECT_EQ(w.model().x.position(), start + 5);
}

// Undone with Live Preview on, the strip shows what Render drew of the
// same values before the change, also when the undo comes while a live pass
// of the step before runs; redone, what it drew after.
TEST_F(undo_test, ThePictureAfterUndoIsARenderOfTheRestoredValues) {
  write_settings(QByteArray(styled_window) + "[Style Params]\nSmooth=1\nOuter Glow Size=20\n");
  show();
  const QImage before = render_picture();
  bar("tot_wid_bar")->setValue(6);
  choose_colour_in_next_dialog(QColor(250, 240, 20));
  child<QAbstractButton>("inside_select_button")->click();
  style_dialog* d = open_style_dialog();
  d->findChild<QSpinBox*>(QStringLiteral("stroke_1_width_spin"))->setValue(3);
  d->accept();
  const QImage after = render_picture();
  ASSERT_FALSE(after == before);

  action("live_preview_action")->setChecked(true);
  ASSERT_TRUE(wait_idle());
  during_pass([this] {
    undo();
    undo();
  });
  undo();
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(ran_inside_pass_);
  EXPECT_TRUE(output_strip()->surface().image() == before);
  for (int i = 0; i < 3; ++i) redo();
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(output_strip()->surface().image() == after);

  // Without Live Preview the strip waits for Render.
  action("live_preview_action")->setChecked(false);
  for (int i = 0; i < 3; ++i) undo();
  EXPECT_TRUE(idle());
  EXPECT_TRUE(output_strip()->surface().image() == after);
  EXPECT_TRUE(render_picture() == before);
}

// While a render the user started runs, the look is locked as its controls
// are: Ctrl+Z does nothing until the render ends.
TEST_F(undo_test, UndoWaitsForARenderTheUserStarted) {
  write_settings(
      "[Window]\nX=10\nY=10\nSize X=900\nSize Y=520\n"
      "[Fill Params]\nMax Edge Width=33\nTransition Width=8\nOutside Width=4\n"
      "[Font Params]\nSize=80\nBold=1\n");
  main_window& w = show();
  ASSERT_TRUE(activate());
  bar("x_bar")->setValue(7);
  bool enabled_during = true;
  int x_after_key = 0;
  during_pass([&] {
    enabled_during = action("undo_action")->isEnabled();
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    x_after_key = w.model().x.position();
  });
  render_button()->click();
  ASSERT_TRUE(wait_idle());
  ASSERT_TRUE(ran_inside_pass_);
  EXPECT_FALSE(enabled_during);
  EXPECT_EQ(x_after_key, 7);
  EXPECT_TRUE(action("undo_action")->isEnabled());
  undo();
  EXPECT_NE(w.model().x.position(), 7);
}
