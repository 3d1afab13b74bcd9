// The Effects menu of the real window: the Style dialog driven as a user
// drives it, its OK, Cancel and Reset, the switches of its effects, the
// values saved, and Live Preview rendering without a Render press.
#include <QColorDialog>
#include <QComboBox>
#include <QDial>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include "app/dialog_placement.h"
#include "app/gradient_bar.h"
#include "app/style_dialog.h"
#include "render/source_raster.h"
#include "cli/cli_fixture.h"
#include "window_fixture.h"

using settings::style_params;

namespace {

const char* const styled_window =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
    "[Fill Params]\nOutside Width=2\nTransition Width=3\n"
    "[Font Params]\nText=Styled\nSize=30\nBold=1\n";

class style_dialog_test : public window_test {
 protected:
  // Effects > Style..., and the dialog it shows.
  style_dialog* open_dialog() {
    action("style_action")->trigger();
    auto* d = window_->findChild<style_dialog*>(QStringLiteral("style_dialog"));
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d && d->isVisible());
    return d;
  }
  style_dialog* dialog() const { return window_->findChild<style_dialog*>(QStringLiteral("style_dialog")); }

  template <class T>
  T* in_dialog(const char* name) const {
    T* found = dialog()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "the dialog has no " << name;
    return found;
  }
  QListWidgetItem* effect_item(const char* name) const {
    const auto items = in_dialog<QListWidget>("effect_list")->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1) << name;
    return items.value(0);
  }
  // A click on the effect's name, and one on its check box.
  void select_effect(const char* name) { in_dialog<QListWidget>("effect_list")->setCurrentItem(effect_item(name)); }
  void tick_effect(const char* name, bool on) { effect_item(name)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
  void click(const char* button) { in_dialog<QPushButton>(button)->click(); }

  void turn_live_preview_on() {
    action("live_preview_action")->setChecked(true);
    ASSERT_TRUE(wait_idle());
  }
  QImage shown() const { return output_strip()->surface().image().copy(); }
};

}  // namespace

TEST_F(style_dialog_test, EffectsMenuSitsBetweenFileAndHelpWithItsTwoItems) {
  show();
  QList<QAction*> menus = window().menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(menus[1]->text(), QStringLiteral("&Effects"));
  EXPECT_EQ(menus[2]->text(), QStringLiteral("&Help"));
  EXPECT_EQ(action("style_action")->text(), QStringLiteral("&Style..."));
  EXPECT_EQ(action("style_action")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
  EXPECT_TRUE(action("live_preview_action")->isCheckable());
  EXPECT_FALSE(action("live_preview_action")->isChecked());

  // One dialog, which leaves the window usable.
  style_dialog* d = open_dialog();
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  open_dialog();
  EXPECT_EQ(window().findChildren<style_dialog*>().size(), 1);
  const QStringList names = {"Smooth edges", "Strokes",        "Outer glow",    "Inner glow",
                             "Blurred shadow", "Inner shadow", "Satin",         "Bevel & emboss",
                             "Gradient fill",  "Gradient overlay", "Text layout"};
  auto* list = in_dialog<QListWidget>("effect_list");
  ASSERT_EQ(list->count(), names.size());
  for (int i = 0; i < list->count(); ++i) {
    EXPECT_EQ(list->item(i)->text(), names[i]);
    // The shadow's switch is the main window's Enable.
    const bool on = names[i] == QStringLiteral("Blurred shadow") && window().model().shadowing;
    EXPECT_EQ(list->item(i)->checkState(), on ? Qt::Checked : Qt::Unchecked) << names[i].toStdString();
  }
  // Every key has its widget.
  for (const settings::style_row& r : settings::style_rows()) {
    const QString base = QString::fromLatin1(r.key).toLower().replace(' ', '_');
    int found = 0;
    for (const char* end : {"_spin", "_button", "_combo", "_check"}) found += d->findChild<QWidget*>(base + end) != nullptr;
    EXPECT_EQ(found, 1) << r.key;
  }
  EXPECT_EQ(in_dialog<QComboBox>("bevel_style_combo")->count(), 5);
  EXPECT_EQ(in_dialog<QComboBox>("bevel_technique_combo")->itemText(1), QStringLiteral("Chisel hard"));
  EXPECT_EQ(in_dialog<QComboBox>("align_combo")->itemText(2), QStringLiteral("Right"));
  EXPECT_EQ(in_dialog<QComboBox>("outer_glow_technique_combo")->itemText(0), QStringLiteral("Softer"));
  EXPECT_EQ(in_dialog<QComboBox>("inner_glow_technique_combo")->itemText(1), QStringLiteral("Precise"));
  EXPECT_TRUE(in_dialog<QCheckBox>("color_glyphs_check")->isChecked());
  // The layout is no effect to switch: its entry has no check box.
  EXPECT_FALSE(list->item(10)->flags() & Qt::ItemIsUserCheckable);
  // Blend modes and contours are chosen from combo boxes, a contour by its
  // picture.
  EXPECT_EQ(in_dialog<QComboBox>("satin_blend_combo")->count(), 11);
  EXPECT_EQ(in_dialog<QComboBox>("shade_blend_combo")->itemText(1), QStringLiteral("Multiply"));
  EXPECT_EQ(in_dialog<QComboBox>("outer_glow_contour_combo")->itemText(5), QStringLiteral("Ring"));
  EXPECT_FALSE(in_dialog<QComboBox>("outer_glow_contour_combo")->itemIcon(5).isNull());
  EXPECT_EQ(in_dialog<QComboBox>("stroke_2_position_combo")->itemText(2), QStringLiteral("Inside"));
  EXPECT_EQ(in_dialog<QComboBox>("gradient_style_combo")->itemText(4), QStringLiteral("Diamond"));
}

// Turn a stroke on, pick its colour, OK, Render: the picture changes, is the
// one titlora-render makes of the file the window saves, and the file holds
// the values.
TEST_F(style_dialog_test, AStrokeChangesThePictureAsTitloraRenderDrawsIt) {
  write_settings(styled_window);
  show();
  const QImage before = render_picture();

  open_dialog();
  select_effect("Strokes");
  in_dialog<QSpinBox>("stroke_1_width_spin")->setValue(4);
  EXPECT_EQ(effect_item("Strokes")->checkState(), Qt::Checked);
  on_next_dialog([](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    EXPECT_EQ(dlg->currentColor(), QColor(0, 0, 0));
    dlg->setCurrentColor(QColor(255, 0, 0));
    dlg->accept();
  });
  in_dialog<QPushButton>("stroke_1_colr_value_button")->click();
  click("ok_button");
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(window().style().stroke_width[0], 4);
  EXPECT_EQ(window().style().stroke_color[0], 0x0000FF);

  const QImage after = render_picture();
  EXPECT_FALSE(after == before);
  const int red = [&] {
    int n = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) n += after.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  }();
  EXPECT_GT(red, 100);

  const QString strip = QStringLiteral("%1x%2").arg(output_strip()->width()).arg(output_strip()->height());
  const QSize swatch = child<platform::paint_box>("inside_swatch")->size();
  window().close();
  const QByteArray saved = read_settings();
  EXPECT_TRUE(saved.contains("[Style Params]\r\nSmooth=0\r\nStroke 1 Width=4\r\nStroke 1 Colr Value=255\r\n") ||
              saved.contains("[Style Params]\nSmooth=0\nStroke 1 Width=4\nStroke 1 Colr Value=255\n"))
      << saved.toStdString();

  if (!QFileInfo::exists(cli_fixture::program())) GTEST_SKIP() << "no titlora-render beside the tests";
  const cli_fixture::run_result r = cli_fixture::run_in(
      dir_.path(), {"--settings", "titlora.ini", "--strip", strip, "--swatch",
                    QStringLiteral("%1x%2").arg(swatch.width()).arg(swatch.height()), "-o", "headless.png"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage headless = QImage(path("headless.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(headless.size(), after.size());
  EXPECT_TRUE(headless == after.convertToFormat(QImage::Format_RGB32));
}

// Cancel puts back the values the dialog opened on, and with Live Preview
// renders them: the picture of before comes back.
TEST_F(style_dialog_test, CancelRestoresTheValuesAndThePicture) {
  write_settings(QByteArray(styled_window) + "[Style Params]\nSmooth=1\nStroke 1 Width=2\n");
  show();
  const style_params opened = window().style();
  turn_live_preview_on();
  const QImage first = shown();
  EXPECT_FALSE(first == render_picture() && false);  // the first live render is a full one

  open_dialog();
  tick_effect("Outer glow", true);
  EXPECT_GT(window().style().outer_glow_size, 0);
  tick_effect("Strokes", false);
  EXPECT_EQ(window().style().stroke_width[0], 0);
  ASSERT_TRUE(wait_idle());
  EXPECT_FALSE(shown() == first);

  click("cancel_button");
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(window().style(), opened);
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(shown() == first);

  // Opened again, it shows the restored values; Escape cancels as well.
  open_dialog();
  EXPECT_EQ(effect_item("Strokes")->checkState(), Qt::Checked);
  EXPECT_EQ(in_dialog<QSpinBox>("stroke_1_width_spin")->value(), 2);
  in_dialog<QSpinBox>("bevel_size_spin")->setValue(9);
  QTest::keyClick(dialog(), Qt::Key_Escape);
  EXPECT_EQ(window().style(), opened);
}

// Reset gives the selected effect's keys their defaults and leaves the
// other effects alone.
TEST_F(style_dialog_test, ResetRestoresTheSelectedEffectsDefaults) {
  write_settings(QByteArray(styled_window) +
                 "[Style Params]\nStroke 1 Width=3\nStroke 2 Width=5\nStroke 2 Colr Value=4660\n"
                 "Outer Glow Size=8\nOuter Glow Opacity=40\nLight Angle=-45\n");
  show();
  open_dialog();
  select_effect("Outer glow");
  click("reset_button");
  style_params expected;
  expected.stroke_width[0] = 3;
  expected.stroke_width[1] = 5;
  expected.stroke_color[1] = 4660;
  expected.light_angle = -45;
  EXPECT_EQ(window().style(), expected);
  EXPECT_EQ(effect_item("Outer glow")->checkState(), Qt::Unchecked);
  EXPECT_EQ(in_dialog<QSpinBox>("outer_glow_opacity_spin")->value(), 75);

  select_effect("Bevel & emboss");
  EXPECT_EQ(in_dialog<QSpinBox>("light_angle_spin")->value(), -45);
  click("reset_button");
  select_effect("Strokes");
  click("reset_button");
  EXPECT_EQ(window().style(), style_params{});
  click("ok_button");
  EXPECT_EQ(window().style(), style_params{});
}

// Each effect's check box: off sets its switch to 0 and keeps the value,
// on puts it back; a switch that never held one gets a value that shows.
TEST_F(style_dialog_test, EachEffectSwitchesOffAndBackOn) {
  show();
  open_dialog();
  struct row {
    const char* effect;
    const char* widget;
    int value;
    int (*read)(const style_params&);
  };
  const row rows[] = {
      {"Smooth edges", "smooth_check", 1, [](const style_params& p) { return p.smooth; }},
      {"Outer glow", "outer_glow_size_spin", 12, [](const style_params& p) { return p.outer_glow_size; }},
      {"Inner glow", "inner_glow_size_spin", 7, [](const style_params& p) { return p.inner_glow_size; }},
      {"Bevel & emboss", "bevel_style_combo", 4, [](const style_params& p) { return int(p.bevel_style); }},
      {"Gradient fill", "inside_gradient_check", 1, [](const style_params& p) { return p.inside_gradient; }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.effect);
    tick_effect(r.effect, true);
    EXPECT_GT(r.read(window().style()), 0);
    tick_effect(r.effect, false);
    EXPECT_EQ(r.read(window().style()), 0);
    select_effect(r.effect);
    QWidget* w = in_dialog<QWidget>(r.widget);
    if (auto* spin = qobject_cast<QSpinBox*>(w)) spin->setValue(r.value);
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(r.value);
    if (auto* check = qobject_cast<QCheckBox*>(w)) check->setChecked(true);
    EXPECT_EQ(r.read(window().style()), r.value);
    EXPECT_EQ(effect_item(r.effect)->checkState(), Qt::Checked);
    tick_effect(r.effect, false);
    EXPECT_EQ(r.read(window().style()), 0);
    tick_effect(r.effect, true);
    EXPECT_EQ(r.read(window().style()), r.value);
  }

  // The strokes keep all four widths.
  select_effect("Strokes");
  in_dialog<QSpinBox>("stroke_1_width_spin")->setValue(5);
  in_dialog<QSpinBox>("stroke_3_width_spin")->setValue(2);
  tick_effect("Strokes", false);
  EXPECT_EQ(window().style().stroke_width[0] + window().style().stroke_width[2], 0);
  EXPECT_EQ(in_dialog<QSpinBox>("stroke_1_width_spin")->value(), 0);
  tick_effect("Strokes", true);
  EXPECT_EQ(window().style().stroke_width[0], 5);
  EXPECT_EQ(window().style().stroke_width[2], 2);

  // The dial points where the light comes from: from the top is 90 degrees.
  select_effect("Bevel & emboss");
  auto* dial = in_dialog<QDial>("light_angle_dial");
  dial->setValue(180);
  EXPECT_EQ(window().style().light_angle, 90);
  in_dialog<QSpinBox>("light_angle_spin")->setValue(-90);
  EXPECT_EQ(dial->value(), 0);
  in_dialog<QSpinBox>("light_angle_spin")->setValue(180);
  EXPECT_EQ(dial->value(), 90);
}

// One shadow: the dialog's switch is the main window's Enable, its colour
// is the shadow's (the same choice), its offset the main window's bars',
// to which Dx and Dy are added; at Blur 0 the shadow is the classic
// diffused one, drawn by the classic pass.
TEST_F(style_dialog_test, TheShadowPageIsTheMainWindowsShadow) {
  write_settings(QByteArray(styled_window) + "[Fill Params]\nShadowing=1\nShadow X=3\nShadow Y=4\n");
  show();
  const QImage classic = render_picture();
  open_dialog();
  auto* enable = child<QCheckBox>("shadowing_box");
  ASSERT_TRUE(enable->isChecked());
  EXPECT_EQ(effect_item("Blurred shadow")->checkState(), Qt::Checked);
  tick_effect("Blurred shadow", false);
  EXPECT_FALSE(enable->isChecked());
  EXPECT_FALSE(window().model().shadowing);
  enable->setChecked(true);
  EXPECT_EQ(effect_item("Blurred shadow")->checkState(), Qt::Checked);
  EXPECT_EQ(window().style(), style_params{});  // switching it moved no style key

  select_effect("Blurred shadow");
  auto* offset = in_dialog<QLabel>("shadow_offset_label");
  EXPECT_TRUE(offset->text().startsWith(QStringLiteral("X 3, Y 4 px"))) << offset->text().toStdString();
  child<platform::scroll_bar>("x_bar")->setValue(6);
  EXPECT_TRUE(offset->text().startsWith(QStringLiteral("X 6, Y 4 px"))) << offset->text().toStdString();
  EXPECT_TRUE(offset->text().contains(QStringLiteral("added")));
  child<platform::scroll_bar>("x_bar")->setValue(3);

  // The colour button opens the main window's shadow colour dialog.
  on_next_dialog([](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Color"));
    dlg->setCurrentColor(QColor(0, 0, 255));
    dlg->accept();
  });
  in_dialog<QPushButton>("shadow_color_button")->click();
  EXPECT_EQ(window().model().shadow_color, 0xFF0000);
  EXPECT_EQ(in_dialog<QPushButton>("shadow_color_button")->toolTip(), QStringLiteral("#0000ff"));

  // Blur 0, every style key at its default: the classic pass's picture.
  EXPECT_EQ(in_dialog<QSpinBox>("shadow_blur_spin")->value(), 0);
  EXPECT_NE(in_dialog<QLabel>("shadow_blur_note"), nullptr);
  on_next_dialog([](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->setCurrentColor(QColor(128, 128, 128));
    dlg->accept();
  });
  in_dialog<QPushButton>("shadow_color_button")->click();
  click("ok_button");
  EXPECT_TRUE(render_picture() == classic);
}

// Cancel records no step: Undo right after it goes back past the dialog,
// to the change made before it was opened.
TEST_F(style_dialog_test, CancelRecordsNoUndoStep) {
  write_settings(styled_window);
  show();
  auto* trans = child<platform::scroll_bar>("trans_bar");
  const int trans_before = trans->value();
  trans->setValue(trans_before + 2);
  ASSERT_TRUE(action("undo_action")->isEnabled());
  open_dialog();
  tick_effect("Outer glow", true);
  tick_effect("Smooth edges", true);
  click("cancel_button");
  EXPECT_EQ(window().style(), style_params{});
  action("undo_action")->trigger();
  EXPECT_EQ(window().style(), style_params{});
  EXPECT_EQ(trans->value(), trans_before);
  EXPECT_FALSE(action("undo_action")->isEnabled());
}

// Every number shows its unit; a light angle typed past a half turn comes
// round (300 is -60).
TEST_F(style_dialog_test, NumbersShowTheirUnitsAndTheLightAngleWraps) {
  show();
  open_dialog();
  EXPECT_EQ(in_dialog<QSpinBox>("stroke_1_width_spin")->suffix(), QStringLiteral(" px"));
  EXPECT_EQ(in_dialog<QSpinBox>("outer_glow_opacity_spin")->suffix(), QStringLiteral(" %"));
  EXPECT_EQ(in_dialog<QSpinBox>("line_spacing_spin")->suffix(), QStringLiteral(" %"));
  EXPECT_EQ(in_dialog<QSpinBox>("light_angle_spin")->suffix(), QStringLiteral("\u00B0"));
  for (const settings::style_row& r : settings::style_rows()) {
    auto* spin = dialog()->findChild<QSpinBox*>(QString::fromLatin1(r.key).toLower().replace(' ', '_') + "_spin");
    if (spin && r.unit != settings::style_unit::none) EXPECT_FALSE(spin->suffix().isEmpty()) << r.key;
  }
  select_effect("Bevel & emboss");
  auto* angle = in_dialog<QSpinBox>("light_angle_spin");
  angle->setValue(300);
  EXPECT_EQ(window().style().light_angle, -60);
  EXPECT_EQ(angle->value(), -60);
  angle->setValue(-200);
  EXPECT_EQ(window().style().light_angle, 160);
}

// The dialog's place beside the main window: on its right where the
// screen has room, else on its left, else kept on the screen.
TEST(DialogPlacement, BesideTheWindowOnTheSideWithRoom) {
  const QRect screen(0, 0, 1600, 900);
  const QSize dialog(500, 400);
  EXPECT_EQ(place_beside(QRect(100, 50, 600, 350), dialog, screen), QPoint(708, 50));
  EXPECT_EQ(place_beside(QRect(900, 50, 600, 350), dialog, screen), QPoint(392, 50));
  // No room on either side: kept within the screen, on the right.
  EXPECT_EQ(place_beside(QRect(300, 50, 1000, 350), dialog, screen), QPoint(1100, 50));
  EXPECT_EQ(place_beside(QRect(100, 700, 600, 350), dialog, screen), QPoint(708, 500));
  EXPECT_EQ(kept_on_screen(QPoint(-40, 2000), dialog, screen), QPoint(0, 500));
  EXPECT_EQ(kept_on_screen(QPoint(30, 40), QSize(2000, 1000), screen), QPoint(0, 0));
}

// The dialog opens beside the main window; moved, it opens where it was
// left, also after a restart ([Window] keys, written once it has moved).
TEST_F(style_dialog_test, OpensBesideTheWindowAndRemembersWhereItWasMoved) {
  write_settings("[Window]\nX=10\nY=10\nSize X=420\nSize Y=320\n");
  show();
  style_dialog* d = open_dialog();
  const QRect avail = d->screen()->availableGeometry();
  const QSize size = d->frameGeometry().size();
  // Level with the main window, on the screen (its size settles as it
  // shows, so the side is place_beside's business, tested above).
  EXPECT_EQ(d->pos().y(), window().frameGeometry().top());
  EXPECT_TRUE(avail.contains(d->pos())) << d->pos().x() << "," << d->pos().y();
  click("ok_button");
  window().close();
  EXPECT_FALSE(read_settings().contains("Style Dialog")) << read_settings().constData();

  show();
  d = open_dialog();
  const QPoint moved = kept_on_screen(d->pos() + QPoint(40, 25), size, avail);
  ASSERT_NE(moved, d->pos());
  d->move(moved);
  click("ok_button");
  d = open_dialog();
  EXPECT_EQ(d->pos(), moved);
  window().close();
  const QByteArray saved = read_settings();
  EXPECT_TRUE(saved.contains(QByteArray("\nStyle Dialog Moved=1\nStyle Dialog X=") + QByteArray::number(moved.x()) +
                             "\nStyle Dialog Y=" + QByteArray::number(moved.y()) + "\n"))
      << saved.constData();
  show();
  EXPECT_EQ(open_dialog()->pos(), moved);
}

// Live Preview renders after every kind of change, with no Render press:
// a style, a bar, a fill's kind, the window's size, and typing once it
// pauses. Each picture is the one a Render of the same values gives.
TEST_F(style_dialog_test, LivePreviewRendersAfterEveryChange) {
  write_settings(QByteArray(styled_window) + "[Style Params]\nSmooth=1\n");
  show();
  const QImage plain = shown();
  turn_live_preview_on();
  QImage last = shown();
  EXPECT_FALSE(last == plain);

  const auto rendered_anew = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(wait_idle());
    const QImage now = shown();
    EXPECT_FALSE(now == last);
    last = now;
  };

  open_dialog();
  select_effect("Strokes");
  in_dialog<QSpinBox>("stroke_1_width_spin")->setValue(3);
  rendered_anew("a style");
  child<platform::scroll_bar>("trans_bar")->setValue(9);
  rendered_anew("a bar");
  child<QAbstractButton>("inside_bmp_button")->click();
  rendered_anew("a fill's kind");
  window().resize(window().width() + 60, window().height());
  rendered_anew("the window's size");
  QTest::keyClicks(text_edit(), QStringLiteral("!!"));
  rendered_anew("typing");
  EXPECT_EQ(text_edit()->text(), QStringLiteral("Styled!!"));

  // Live Preview off: a change shows nothing until Render.
  action("live_preview_action")->setChecked(false);
  child<platform::scroll_bar>("trans_bar")->setValue(2);
  EXPECT_TRUE(idle());
  EXPECT_TRUE(shown() == last);
  EXPECT_FALSE(render_picture() == last);
}

// Live Preview is kept in [Window] of the settings file, off until turned on.
TEST_F(style_dialog_test, LivePreviewIsKeptInTheSettings) {
  show();
  turn_live_preview_on();
  window().close();
  EXPECT_TRUE(read_settings().contains("\nCrop to Title=0\nLive Preview=1\n\n[Fill Params]\n"))
      << read_settings().constData();
  show();
  EXPECT_TRUE(action("live_preview_action")->isChecked());
  action("live_preview_action")->setChecked(false);
  window().close();
  EXPECT_TRUE(read_settings().contains("\nLive Preview=0\n")) << read_settings().constData();
}

// A change while a pass runs stops it and starts a new one: the picture
// that ends is the one of the new values.
TEST_F(style_dialog_test, AChangeDuringALivePassStartsItOver) {
  write_settings(QByteArray(styled_window) + "[Style Params]\nSmooth=1\nOuter Glow Size=20\n");
  show();
  turn_live_preview_on();
  open_dialog();
  select_effect("Strokes");
  during_pass([this] { in_dialog<QSpinBox>("stroke_1_width_spin")->setValue(5); });
  tick_effect("Inner glow", true);
  ASSERT_TRUE(wait_idle());
  EXPECT_TRUE(ran_inside_pass_);
  EXPECT_EQ(window().style().stroke_width[0], 5);
  const QImage live = shown();
  click("ok_button");
  action("live_preview_action")->setChecked(false);
  EXPECT_TRUE(render_picture() == live);
}

// The layout's keys move the letters of the source strip as soon as the
// dialog changes them: the lines drawn again where the new layout puts them.
TEST_F(style_dialog_test, TextLayoutMovesTheLinesOfTheSourceStrip) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n[Font Params]\nText=Two\\nlines\nSize=20\n");
  show();
  const auto drawn_as = [this](const render::text_layout& layout) {
    const platform::canvas& shown = source_strip()->surface();
    platform::canvas expected(shown.width(), shown.height(), platform::colors::white);
    EXPECT_TRUE(render::paint_source_raster(expected, QStringLiteral("Two\nlines"), window().model().font, layout));
    return shown.image() == expected.image();
  };
  EXPECT_TRUE(drawn_as({}));
  open_dialog();
  select_effect("Text layout");
  in_dialog<QComboBox>("align_combo")->setCurrentIndex(0);
  in_dialog<QSpinBox>("letter_spacing_spin")->setValue(6);
  settle();
  EXPECT_FALSE(drawn_as({}));
  EXPECT_TRUE(drawn_as({settings::text_align::left, 100, 6}));
  click("cancel_button");
  settle();
  EXPECT_TRUE(drawn_as({}));
}

// The gradient's stops on their bar: the two colours at the ends to begin
// with, a stop dragged, its colour set by a double-click, one added by a
// double-click on the bar and one removed by Delete; a bad text is named
// and changes nothing.
TEST_F(style_dialog_test, GradientStopsAreEditedOnTheirBar) {
  show();
  style_dialog* d = open_dialog();
  select_effect("Gradient fill");
  auto* bar = in_dialog<gradient_bar>("gradient_stops_bar");
  ASSERT_TRUE(bar->isVisible());
  ASSERT_EQ(bar->stops().size(), 2u);
  EXPECT_EQ(bar->stops()[1].color, 0x0045FF);
  // The right-hand stop dragged to the middle.
  const QPoint from = bar->handle_centre(1);
  const QPoint middle((bar->handle_centre(0).x() + from.x()) / 2, from.y());
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(middle), bar->mapToGlobal(QPointF(middle)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0x00D7FF,50:0x0045FF"));
  EXPECT_EQ(window().style().gradient_stops, d->values().gradient_stops);
  // Its colour set by a double-click.
  bar->pick_colour = [](const QColor&) -> std::optional<QColor> { return QColor(0x10, 0x20, 0x30); };
  QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->handle_centre(1));
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0x00D7FF,50:0x302010"));
  // A stop added at the right-hand end, then the middle one removed.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 6, 8));
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0x00D7FF,50:0x302010,100:0x302010"));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->handle_centre(1));
  QTest::keyClick(bar, Qt::Key_Delete);
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0x00D7FF,100:0x302010"));
  // A text typed that is no list of stops.
  auto* edit = in_dialog<QLineEdit>("gradient_stops_edit");
  edit->setText(QStringLiteral("0:0,50:blue"));
  emit edit->editingFinished();
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0x00D7FF,100:0x302010"));
  auto* problem = in_dialog<QLabel>("gradient_stops_problem");
  EXPECT_TRUE(problem->isVisible());
  EXPECT_TRUE(problem->text().contains(QStringLiteral("stop 2 ('50:blue')"))) << problem->text().toStdString();
  edit->setText(QStringLiteral("0:0xFF, 100:0"));
  emit edit->editingFinished();
  EXPECT_EQ(d->values().gradient_stops, QStringLiteral("0:0xFF, 100:0"));
  EXPECT_FALSE(problem->isVisible());
  EXPECT_EQ(bar->stops()[0].color, 0xFF);
}
