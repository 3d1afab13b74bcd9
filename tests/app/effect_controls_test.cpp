// The effect controls of the real window, with the real dialogs answered
// from the event loop.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include "platform/color.h"
#include "window_fixture.h"

using platform::bgr_color;

namespace {

// The next colour dialog: the colour it opened on is kept, then colour is
// chosen, or the dialog cancelled when colour is invalid.
void answer_next_colour_dialog(QColor colour, QColor* opened_on = nullptr) {
  window_test::on_next_dialog([colour, opened_on](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    if (opened_on) *opened_on = dlg->currentColor();
    if (!colour.isValid()) {
      dlg->reject();
      return;
    }
    dlg->setCurrentColor(colour);
    dlg->accept();
  });
}

}  // namespace

TEST_F(window_test, WidthBarsCoupleAsTheUserMovesThem) {
  main_window& w = show();
  settings::effect_model& m = w.model();
  ASSERT_EQ(m.max_edge_width, 13);
  struct {
    int t, o;         // before
    bool move_trans;  // which bar the user moves
    int to;           // where
    int want_t, want_o;
  } cases[] = {
      {5, 3, true, 10, 10, 2},
      {10, 2, false, 12, 0, 12},
      {0, 0, true, 12, 12, 0},
      {3, 3, false, 5, 3, 5},
  };
  for (const auto& c : cases) {
    m.outside.set_position(0);
    m.trans.set_position(c.t);
    m.outside.set_position(c.o);
    ASSERT_EQ(m.trans.position(), c.t);
    child<platform::scroll_bar>(c.move_trans ? "trans_bar" : "outside_bar")->setValue(c.to);  // as a drag would
    EXPECT_EQ(m.trans.position(), c.want_t) << c.t << "," << c.o << " -> " << c.to;
    EXPECT_EQ(m.outside.position(), c.want_o) << c.t << "," << c.o << " -> " << c.to;
    EXPECT_EQ(label_text("trans_value"), QString::number(c.want_t));
    EXPECT_EQ(label_text("outside_value"), QString::number(c.want_o));
  }
}

TEST_F(window_test, LoweringTotWidthClampsTheWidthBarsOnly) {
  main_window& w = show();
  settings::effect_model& m = w.model();
  auto* tot_wid = child<platform::scroll_bar>("tot_wid_bar");
  // From 12 to 4 with T = 10, O = 2: M 5, T clamped to 4, its handler lowers O.
  m.outside.set_position(0);
  m.trans.set_position(10);
  m.outside.set_position(2);
  tot_wid->setValue(4);
  EXPECT_EQ(m.max_edge_width, 5);
  EXPECT_EQ(m.trans.position(), 4);
  EXPECT_EQ(m.outside.position(), 0);
  EXPECT_EQ(label_text("tot_wid_value"), QStringLiteral("4"));
  EXPECT_EQ(label_text("trans_value"), QStringLiteral("4"));
  EXPECT_EQ(label_text("outside_value"), QStringLiteral("0"));
  // From 12 to 8 with T = 6, O = 6: neither bar exceeds 8; no coupling.
  tot_wid->setValue(12);
  m.trans.set_position(6);
  m.outside.set_position(6);  // coupled: T gives way to 6
  m.trans.set_position(6);
  ASSERT_EQ(m.outside.position(), 6);
  ASSERT_EQ(m.trans.position(), 6);
  tot_wid->setValue(8);
  EXPECT_EQ(m.max_edge_width, 9);
  EXPECT_EQ(m.trans.position(), 6);
  EXPECT_EQ(m.outside.position(), 6);
}

TEST_F(window_test, EachColourDialogOpensOnTheColourItChanges) {
  main_window& w = show();
  settings::effect_model& m = w.model();
  const bgr_color inside = m.inside_color, background = m.background_color, shadow = m.shadow_color;
  ASSERT_NE(m.inside_color, background);

  // The inside colour: the dialog shows it; the colour chosen fills the swatch.
  QColor opened_on;
  answer_next_colour_dialog(QColor(0, 0, 255), &opened_on);
  child<QAbstractButton>("inside_select_button")->click();
  EXPECT_EQ(opened_on, platform::to_qcolor(inside));
  EXPECT_EQ(m.inside_color, platform::from_qcolor(QColor(0, 0, 255)));
  auto* swatch = child<platform::paint_box>("inside_swatch");
  EXPECT_TRUE(wait_until([&] { return !swatch->paint_pending(); }));
  EXPECT_EQ(swatch->surface().pixel(3, 3), platform::from_qcolor(QColor(0, 0, 255)));

  // The background's dialog opens on the background, not on the blue just
  // chosen; cancelled, it changes nothing.
  answer_next_colour_dialog(QColor(), &opened_on);
  child<QAbstractButton>("background_button")->click();
  EXPECT_EQ(opened_on, platform::to_qcolor(background));
  EXPECT_EQ(m.background_color, background);

  // The shadow's, likewise; a dialog is no other window of the program, so
  // opening one does not mark the next render as a full pass.
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());
  answer_next_colour_dialog(QColor(0, 128, 0), &opened_on);
  child<QAbstractButton>("shadow_button")->click();
  EXPECT_EQ(opened_on, platform::to_qcolor(shadow));
  EXPECT_EQ(m.shadow_color, platform::from_qcolor(QColor(0, 128, 0)));
  EXPECT_FALSE(w.depth_cache().needs_full_pass());

  // And the inside colour again opens on the blue it now is.
  answer_next_colour_dialog(QColor(), &opened_on);
  child<QAbstractButton>("inside_select_button")->click();
  EXPECT_EQ(opened_on, QColor(0, 0, 255));
}

TEST_F(window_test, TheFontDialogConfirmedUnchangedFindsNoDifference) {
  main_window& w = show();
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());
  const platform::font_spec before = w.model().font;
  on_next_dialog([](QWidget* d) { qobject_cast<QFontDialog*>(d)->accept(); });
  child<QAbstractButton>("font_button")->click();
  EXPECT_EQ(w.model().font, before);
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
  EXPECT_FALSE(source_strip()->paint_pending());

  // A new size is a change: the source strip is repainted.
  on_next_dialog([](QWidget* d) {
    auto* dlg = qobject_cast<QFontDialog*>(d);
    QFont font = dlg->currentFont();
    font.setPointSize(20);
    dlg->setCurrentFont(font);
    dlg->accept();
  });
  child<QAbstractButton>("font_button")->click();
  EXPECT_EQ(w.model().font.size, 20);
  EXPECT_EQ(w.model().font.color, before.color);  // carried through
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  EXPECT_TRUE(source_strip()->paint_pending());
}

TEST_F(window_test, EnterInTheTextBoxRedrawsOnlyAChangedText) {
  main_window& w = show();
  ASSERT_TRUE(activate());
  platform::line_edit* edit = text_edit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);  // the text as shown at start-up
  settle();
  ASSERT_TRUE(render_and_wait());
  ASSERT_FALSE(w.depth_cache().needs_full_pass());

  QTest::keyClick(edit, Qt::Key_Return);  // unchanged: nothing to redraw
  EXPECT_FALSE(source_strip()->paint_pending());
  EXPECT_FALSE(w.depth_cache().needs_full_pass());
  QTest::keyClicks(edit, QStringLiteral("x"));  // typing alone changes nothing
  EXPECT_FALSE(source_strip()->paint_pending());
  QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter counts
  EXPECT_TRUE(source_strip()->paint_pending());
  EXPECT_TRUE(w.depth_cache().needs_full_pass());
  settle();
  QTest::keyClick(edit, Qt::Key_Return);  // unchanged now
  EXPECT_FALSE(source_strip()->paint_pending());
}

TEST_F(window_test, ABitmapFillIsChosenTiledAndItsTileSizeKept) {
  QImage tile(10, 10, QImage::Format_RGB32);
  tile.fill(Qt::blue);
  tile.setPixel(0, 0, qRgb(255, 0, 0));
  ASSERT_TRUE(tile.save(path("tile.bmp"), "BMP"));
  write_settings("[Fill Params]\nInside Plain Colr=0\nInside Bitmap Width=3\n");
  main_window& w = show();
  EXPECT_TRUE(child<platform::radio_button>("inside_bmp_button")->isChecked());
  on_next_dialog([this](QWidget* d) {
    auto* dlg = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dlg, nullptr) << d->metaObject()->className();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select Bitmap"));
    dlg->selectFile(path("tile.bmp"));
    static_cast<QDialog*>(dlg)->accept();
  });
  child<QAbstractButton>("inside_select_button")->click();
  auto* swatch = child<platform::paint_box>("inside_swatch");
  EXPECT_TRUE(wait_until([&] { return !swatch->paint_pending(); }));
  EXPECT_EQ(w.model().inside_bitmap, path("tile.bmp"));
  EXPECT_EQ(w.model().inside_tile_width, 10);
  EXPECT_EQ(w.model().inside_tile_height, 10);
  const platform::canvas& sw = swatch->surface();
  EXPECT_EQ(sw.pixel(0, 0), platform::colors::red);
  EXPECT_EQ(sw.pixel(10, 10), platform::colors::red);
  EXPECT_EQ(sw.pixel(5, 5), 0xFF0000);  // blue, as 0x00BBGGRR
  // Back to plain: the tile sizes stay.
  child<QAbstractButton>("inside_plain_button")->click();
  EXPECT_EQ(w.model().inside_tile_width, 10);
}

TEST_F(window_test, ACorruptFillBitmapIsReportedAndTheProgramGoesOn) {
  write_file(path("junk.bmp"), "BM this is not a bitmap");
  write_settings(QByteArray("[Fill Params]\nOutside Plain Colr=0\nOutside Bitmap=") + path("junk.bmp").toUtf8() +
                 "\n");
  QString shown;
  answer_next_box(&shown);
  main_window& w = show();
  EXPECT_TRUE(wait_until([&] { return !shown.isEmpty(); }));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot load ") + path("junk.bmp"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith('.'));
  EXPECT_EQ(w.model().outside_tile_width, 10);
  EXPECT_TRUE(w.isVisible());
}
