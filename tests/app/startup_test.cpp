// Start-up, the resize rule and shutdown of the real window.
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QClipboard>
#include <QScreen>

#include "platform/controls.h"
#include "platform/paint_box.h"
#include "window_fixture.h"

TEST_F(WindowTest, FirstRunWithoutAFileTakesTheDefaultsAndSavesAll32Keys) {
  TMainForm& f = show();
  const QSize screen = f.screen()->size();
  EXPECT_EQ(f.outer_left(), 15);
  EXPECT_EQ(f.outer_top(), 15);
  EXPECT_EQ(f.outer_width(), screen.width() - 30);
  EXPECT_EQ(f.outer_height(), screen.height() - 30);
  EXPECT_EQ(f.TextEdit->text(), QStringLiteral("Titlora!"));
  EXPECT_EQ(f.params.max_edge_width, 13);
  EXPECT_EQ(f.TotWidValLabel->text(), QStringLiteral("12"));
  EXPECT_EQ(f.TransValLabel->text(), QStringLiteral("0"));
  EXPECT_EQ(f.OutsideValLabel->text(), QStringLiteral("1"));
  EXPECT_EQ(f.XValLabel->text(), QStringLiteral("4"));
  EXPECT_EQ(f.YValLabel->text(), QStringLiteral("4"));
  EXPECT_TRUE(f.InsidePlainRadioButton->isChecked());
  EXPECT_FALSE(f.InsideBmpRadioButton->isChecked());
  EXPECT_TRUE(f.ShadowingCheckBox->isChecked());
  EXPECT_EQ(f.params.font.name, QStringLiteral("Arial"));
  EXPECT_EQ(f.params.font.size, 36);

  f.close();
  const QByteArray ini = read_settings();
  EXPECT_TRUE(ini.startsWith("[Window]\nState=0\nX=15\nY=15\n")) << ini.constData();
  EXPECT_TRUE(ini.contains(QByteArray("Size X=") + QByteArray::number(screen.width() - 30) + "\n"));
  EXPECT_TRUE(ini.contains("[Font Params]\nText=Titlora!\nColr=0\nName=Arial\nSize=36\nBold=0\n"));
  EXPECT_EQ(ini.count('='), 32);
}

TEST_F(WindowTest, StoredValuesAreClampedAndCoupledAtStartUp) {
  write_settings(
      "[Fill Params]\nShadow X=50\nShadow Y=1\nTransition Width=20\nOutside Width=1\n"
      "Max Edge Width=13\n");
  TMainForm& f = show();
  EXPECT_EQ(f.XValLabel->text(), QStringLiteral("20"));
  EXPECT_EQ(f.YValLabel->text(), QStringLiteral("1"));  // not the layout's "88"
  EXPECT_EQ(f.params.trans.position(), 11);
  EXPECT_EQ(f.params.outside.position(), 1);
  EXPECT_EQ(f.TransValLabel->text(), QStringLiteral("11"));
}

TEST_F(WindowTest, AStoredMaxEdgeWidthOf40EndsAt33) {
  write_settings("[Fill Params]\nMax Edge Width=40\n");
  TMainForm& f = show();
  EXPECT_EQ(f.params.tot_wid.position(), 32);
  EXPECT_EQ(f.params.max_edge_width, 33);
  EXPECT_EQ(f.TotWidValLabel->text(), QStringLiteral("32"));
  EXPECT_EQ(f.params.trans.max(), 32);
}

TEST_F(WindowTest, TheResizeRuleSizesStripsPanelAndSwatches) {
  write_settings("[Window]\nX=10\nY=10\nSize X=700\nSize Y=400\n");
  TMainForm& f = show();
  f.set_client_height(289);
  settle();
  EXPECT_EQ(f.client_height(), 289);
  EXPECT_EQ(f.TextSourcePaintBox->height(), 70);
  EXPECT_EQ(f.TextTargetPaintBox->height(), 70);
  EXPECT_EQ(f.BottomPanel->y(), f.TextSourcePaintBox->y() + 72);
  EXPECT_EQ(f.TextTargetPaintBox->y() + f.TextTargetPaintBox->height(), 289);
  f.set_client_height(290);
  settle();
  EXPECT_EQ(f.TextSourcePaintBox->height(), 70);  // 145 div 2 is 72
  EXPECT_EQ(f.InsidePaintBox->width(), f.FontFillingGroupBox->width() - 386 - 7);
  EXPECT_EQ(f.OutSidePaintBox->width(), f.InsidePaintBox->width());
  EXPECT_EQ(f.TextEdit->width(), f.BottomPanel->width() - 184 - 8);
  EXPECT_EQ(f.TextSourcePaintBox->width(), f.client_width());
  // Smaller than the minimum client size: set back to 577 by 278.
  f.set_client_width(300);
  f.set_client_height(100);
  settle();
  EXPECT_EQ(f.client_width(), 577);
  EXPECT_EQ(f.client_height(), 278);
  EXPECT_EQ(f.TextSourcePaintBox->height(), f.TextTargetPaintBox->height());
}

TEST_F(WindowTest, MaximisedStateSkipsThePlacementKeys) {
  write_settings("[Window]\nState=2\nX=500\nY=500\nSize X=640\nSize Y=480\n");
  TMainForm& f = show();
  EXPECT_EQ(f.window_state_code(), 2);
  f.set_window_state_code(0);
  settle(50);
  EXPECT_NE(f.outer_left(), 500);
}

TEST_F(WindowTest, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpenUntilTheUserSaysSo) {
  TMainForm& f = show();
  // The settings path points into a directory that does not exist.
  f.settings_path = path("missing/titlora.ini");
  QString error_text, question;
  answer_next_box(&error_text);
  QTimer::singleShot(100, [&] { answer_next_box(&question, QMessageBox::No); });
  f.close();
  settle(300);
  EXPECT_EQ(error_text, QStringLiteral("Unable to write to %1.").arg(path("missing/titlora.ini")));
  EXPECT_EQ(question, QStringLiteral("Close without saving the settings?"));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.closing);

  answer_next_box(nullptr);
  QTimer::singleShot(100, [] { answer_next_box(nullptr, QMessageBox::Yes); });
  f.close();
  settle(300);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(WindowTest, MenuShortcutsAndAcceleratorsReachTheirTargets) {
  TMainForm& f = show();
  EXPECT_EQ(f.SaveAsItm->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_EQ(f.ClipItm->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
  EXPECT_EQ(f.ExitItm->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
  EXPECT_EQ(f.IndexItm->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
  EXPECT_EQ(f.AboutItm->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.DiffusionScrollBar);
  QTest::keyClick(&f, Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.TotWidScrollBar);
  QTest::keyClick(&f, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.TextEdit);
  // Ctrl+C in the text box copies the output image, not the text.
  f.TextEdit->selectAll();
  QTest::keyClick(f.TextEdit, Qt::Key_C, Qt::ControlModifier);
  const QImage clip = QGuiApplication::clipboard()->image();
  EXPECT_EQ(clip.size(), f.TextTargetPaintBox->size());
  // Tab walks the designed order.
  f.TotWidScrollBar->setFocus();
  QWidget* expected[] = {f.InsidePlainRadioButton, f.InsideBmpRadioButton, f.InsideSelectButton,
                         f.TransScrollBar};
  for (QWidget* w : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w) << w->metaObject()->className();
  }
}
