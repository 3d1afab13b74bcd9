// The effect controls of the real window, with the real dialogs answered
// from the event loop.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>

#include "platform/controls.h"
#include "platform/paint_box.h"
#include "window_fixture.h"

using platform::TColor;

namespace {

void choose_colour_in_next_dialog(QColor colour, QColor* opened_on = nullptr) {
  WindowTest::on_next_dialog([colour, opened_on](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    if (opened_on) *opened_on = dlg->currentColor();
    dlg->setCurrentColor(colour);
    dlg->accept();
  });
}

void reject_next_dialog() {
  WindowTest::on_next_dialog([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
}

}  // namespace

TEST_F(WindowTest, WidthBarsCoupleAsTheUserMovesThem) {
  TMainForm& f = show();
  ASSERT_EQ(f.params.max_edge_width, 13);
  struct {
    int t, o;          // before
    bool move_trans;   // which bar the user moves
    int to;            // where
    int want_t, want_o;
  } cases[] = {
      {5, 3, true, 10, 10, 2},
      {10, 2, false, 12, 0, 12},
      {0, 0, true, 12, 12, 0},
      {3, 3, false, 5, 3, 5},
  };
  for (const auto& c : cases) {
    f.params.outside.set_position(0);
    f.params.trans.set_position(c.t);
    f.params.outside.set_position(c.o);
    ASSERT_EQ(f.params.trans.position(), c.t);
    (c.move_trans ? f.TransScrollBar : f.OutsideScrollBar)->setValue(c.to);  // as a drag would
    EXPECT_EQ(f.params.trans.position(), c.want_t) << c.t << "," << c.o << " -> " << c.to;
    EXPECT_EQ(f.params.outside.position(), c.want_o) << c.t << "," << c.o << " -> " << c.to;
    EXPECT_EQ(f.TransValLabel->text(), QString::number(c.want_t));
    EXPECT_EQ(f.OutsideValLabel->text(), QString::number(c.want_o));
  }
}

TEST_F(WindowTest, LoweringTotWidthClampsTheWidthBarsOnly) {
  TMainForm& f = show();
  // From 12 to 4 with T = 10, O = 2: M 5, T clamped to 4, its handler lowers O.
  f.params.outside.set_position(0);
  f.params.trans.set_position(10);
  f.params.outside.set_position(2);
  f.TotWidScrollBar->setValue(4);
  EXPECT_EQ(f.params.max_edge_width, 5);
  EXPECT_EQ(f.params.trans.position(), 4);
  EXPECT_EQ(f.params.outside.position(), 0);
  EXPECT_EQ(f.TotWidValLabel->text(), QStringLiteral("4"));
  EXPECT_EQ(f.TransValLabel->text(), QStringLiteral("4"));
  EXPECT_EQ(f.OutsideValLabel->text(), QStringLiteral("0"));
  // From 12 to 8 with T = 6, O = 6: neither bar exceeds 8; no coupling.
  f.TotWidScrollBar->setValue(12);
  f.params.trans.set_position(6);
  f.params.outside.set_position(6);  // coupled: T gives way to 6
  f.params.trans.set_position(6);
  ASSERT_EQ(f.params.outside.position(), 6);
  ASSERT_EQ(f.params.trans.position(), 6);
  f.TotWidScrollBar->setValue(8);
  EXPECT_EQ(f.params.max_edge_width, 9);
  EXPECT_EQ(f.params.trans.position(), 6);
  EXPECT_EQ(f.params.outside.position(), 6);
}

TEST_F(WindowTest, TheSharedColourDialogStartsOnTheLastColourChosen) {
  TMainForm& f = show();
  choose_colour_in_next_dialog(QColor(255, 255, 0));
  f.InsideSelectButton->click();
  EXPECT_EQ(f.params.inside_color, platform::clYellow);
  QTest::qWait(20);
  EXPECT_EQ(f.InsidePaintBox->canvas().pixel(3, 3), platform::clYellow);

  QColor opened_on;
  choose_colour_in_next_dialog(QColor(0, 0, 128), &opened_on);
  f.BackgroundButton->click();
  EXPECT_EQ(opened_on, QColor(255, 255, 0));
  EXPECT_EQ(f.params.background_color, 0x800000);

  // Cancel changes nothing; a dialog is no other window of the program, so
  // opening one does not mark the next render as a full pass.
  f.text_comparer->first = false;
  reject_next_dialog();
  f.ShadowButton->click();
  EXPECT_EQ(f.params.shadow_color, platform::clGray);
  EXPECT_FALSE(f.text_comparer->get_first());
}

TEST_F(WindowTest, TheFontDialogConfirmedUnchangedFindsNoDifference) {
  TMainForm& f = show();
  f.text_comparer->update(f.TextEdit->text(), f.params.font);  // as a first Enter would
  f.text_comparer->first = true;                               // as a stop would
  const platform::t_font_spec before = f.params.font;
  on_next_dialog([](QWidget* w) { qobject_cast<QFontDialog*>(w)->accept(); });
  f.FontButton->click();
  EXPECT_EQ(f.params.font, before);
  EXPECT_FALSE(f.text_comparer->get_first());
  EXPECT_FALSE(f.TextSourcePaintBox->paint_pending());

  // A new size is a change: the source strip is repainted.
  on_next_dialog([](QWidget* w) {
    auto* dlg = qobject_cast<QFontDialog*>(w);
    QFont font = dlg->currentFont();
    font.setPointSize(20);
    dlg->setCurrentFont(font);
    dlg->accept();
  });
  f.FontButton->click();
  EXPECT_EQ(f.params.font.size, 20);
  EXPECT_EQ(f.params.font.color, before.color);  // carried through
  EXPECT_TRUE(f.text_comparer->get_first());
  EXPECT_TRUE(f.TextSourcePaintBox->paint_pending());
}

TEST_F(WindowTest, EnterInTheTextBoxRedrawsOnlyAChangedText) {
  TMainForm& f = show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.TextEdit->setFocus();
  QTest::keyClick(f.TextEdit, Qt::Key_Return);  // first Enter: a change (nothing remembered)
  EXPECT_TRUE(f.text_comparer->get_first());
  QTest::qWait(20);
  QTest::keyClicks(f.TextEdit, QStringLiteral("x"));  // typing alone changes nothing
  EXPECT_FALSE(f.TextSourcePaintBox->paint_pending());
  QTest::keyClick(f.TextEdit, Qt::Key_Return, Qt::ShiftModifier);  // Shift+Enter counts
  EXPECT_TRUE(f.TextSourcePaintBox->paint_pending());
  QTest::qWait(20);
  QTest::keyClick(f.TextEdit, Qt::Key_Enter, Qt::KeypadModifier);  // unchanged now
  EXPECT_FALSE(f.text_comparer->get_first());
  EXPECT_FALSE(f.TextSourcePaintBox->paint_pending());
}

TEST_F(WindowTest, ABitmapFillIsChosenTiledAndItsTileSizeKept) {
  QImage tile(10, 10, QImage::Format_RGB32);
  tile.fill(Qt::blue);
  tile.setPixel(0, 0, qRgb(255, 0, 0));
  ASSERT_TRUE(tile.save(path("tile.bmp"), "BMP"));
  write_settings("[Fill Params]\nInside Plain Colr=0\nInside Bitmap Width=3\n");
  TMainForm& f = show();
  EXPECT_TRUE(f.InsideBmpRadioButton->isChecked());
  on_next_dialog([this](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select Bitmap"));
    dlg->selectFile(path("tile.bmp"));
    static_cast<QDialog*>(dlg)->accept();
  });
  f.InsideSelectButton->click();
  QTest::qWait(30);
  EXPECT_EQ(f.params.inside_bitmap, path("tile.bmp"));
  EXPECT_EQ(f.params.inside_tile_width, 10);
  EXPECT_EQ(f.params.inside_tile_height, 10);
  const platform::t_canvas& sw = f.InsidePaintBox->canvas();
  EXPECT_EQ(sw.pixel(0, 0), platform::clRed);
  EXPECT_EQ(sw.pixel(10, 10), platform::clRed);
  EXPECT_EQ(sw.pixel(5, 5), 0xFF0000);  // blue, as 0x00BBGGRR
  // Back to plain: the tile sizes stay.
  f.InsidePlainRadioButton->click();
  EXPECT_EQ(f.params.inside_tile_width, 10);
}

TEST_F(WindowTest, ACorruptFillBitmapIsReportedAndTheProgramGoesOn) {
  QFile junk(path("junk.bmp"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("BM this is not a bitmap");
  junk.close();
  write_settings(QByteArray("[Fill Params]\nOutside Plain Colr=0\nOutside Bitmap=") +
                 path("junk.bmp").toUtf8() + "\n");
  QString shown;
  answer_next_box(&shown);
  TMainForm& f = show();
  QTest::qWait(100);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot load ") + path("junk.bmp"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith('.'));
  EXPECT_EQ(f.params.outside_tile_width, 10);
  EXPECT_TRUE(f.isVisible());
}
