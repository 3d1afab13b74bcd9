// Start-up, the resize rule and shutdown of the real window.
#include <QClipboard>
#include <QGroupBox>
#include <QScreen>

#include "platform/write_failure.h"
#include "window_fixture.h"

TEST_F(window_test, FirstRunWithoutAFileTakesTheDefaultsAndSavesEveryKey) {
  main_window& w = show();
  const QSize screen = w.screen()->size();
  EXPECT_EQ(w.geometry(), QRect(15, 15, screen.width() - 30, screen.height() - 30));
  EXPECT_EQ(text_edit()->text(), QStringLiteral("Titlora!"));
  EXPECT_EQ(w.model().max_edge_width, 13);
  EXPECT_EQ(label_text("tot_wid_value"), QStringLiteral("12"));
  EXPECT_EQ(label_text("trans_value"), QStringLiteral("0"));
  EXPECT_EQ(label_text("outside_value"), QStringLiteral("1"));
  EXPECT_EQ(label_text("x_value"), QStringLiteral("4"));
  EXPECT_EQ(label_text("y_value"), QStringLiteral("4"));
  EXPECT_TRUE(child<platform::radio_button>("inside_plain_button")->isChecked());
  EXPECT_FALSE(child<platform::radio_button>("inside_bmp_button")->isChecked());
  EXPECT_TRUE(child<platform::check_box>("shadowing_box")->isChecked());
  EXPECT_EQ(w.model().font.name, QStringLiteral("Arial"));
  EXPECT_EQ(w.model().font.size, 36);
  EXPECT_EQ(w.settings_path(), path("titlora.ini"));

  w.close();
  EXPECT_FALSE(w.isVisible());
  const QByteArray ini = read_settings();
  EXPECT_TRUE(ini.startsWith("[Window]\nState=0\nX=15\nY=15\n")) << ini.constData();
  EXPECT_TRUE(ini.contains(QByteArray("Size X=") + QByteArray::number(screen.width() - 30) + "\n"));
  EXPECT_TRUE(ini.contains("[Font Params]\nText=Titlora!\nColr=0\nName=Arial\nSize=36\nBold=0\n"));
  // The 34 keys of the window, the effect and the font, then the styles.
  const qsizetype styles = ini.indexOf("\n[Style Params]\n");
  ASSERT_GT(styles, 0) << ini.constData();
  EXPECT_EQ(ini.left(styles).count('='), 34);
}

TEST_F(window_test, StoredValuesAreClampedAndCoupledAtStartUp) {
  write_settings(
      "[Fill Params]\nShadow X=50\nShadow Y=1\nTransition Width=20\nOutside Width=1\n"
      "Max Edge Width=13\n");
  main_window& w = show();
  EXPECT_EQ(label_text("x_value"), QStringLiteral("20"));
  EXPECT_EQ(label_text("y_value"), QStringLiteral("1"));  // not the layout's "88"
  EXPECT_EQ(w.model().trans.position(), 11);
  EXPECT_EQ(w.model().outside.position(), 1);
  EXPECT_EQ(label_text("trans_value"), QStringLiteral("11"));
}

TEST_F(window_test, AStoredMaxEdgeWidthOf40EndsAt33) {
  write_settings("[Fill Params]\nMax Edge Width=40\n");
  main_window& w = show();
  EXPECT_EQ(w.model().tot_wid.position(), 32);
  EXPECT_EQ(w.model().max_edge_width, 33);
  EXPECT_EQ(label_text("tot_wid_value"), QStringLiteral("32"));
  EXPECT_EQ(w.model().trans.max(), 32);
}

// A stored place or size that would leave the window off the screen, too
// small to use or too large to hold (a monitor unplugged, a file edited by
// hand) is brought onto the available screen.
TEST_F(window_test, StoredPlacesAndSizesAreBroughtOntoTheScreen) {
  const char* cases[] = {
      "Size X=0\nSize Y=0\n",
      "Size X=-5\nSize Y=-5\n",
      "Size X=40000\nSize Y=40000\n",
      "Size X=2147483647\nSize Y=2147483647\n",
      "X=-99999\nY=-99999\nSize X=640\nSize Y=420\n",
      "X=99999\nY=99999\nSize X=640\nSize Y=420\n",
      // Placed by the stored size, the window would grow beyond the screen.
      "X=99999\nY=99999\nSize X=0\nSize Y=0\n",
      "X=0\nY=99999\nSize X=640\nSize Y=0\n",
  };
  for (const char* stored : cases) {
    SCOPED_TRACE(stored);
    write_settings(QByteArray("[Window]\n") + stored);
    main_window& w = show();
    const QRect screen = w.screen()->availableGeometry();
    // The window as the user sees it, frame and all.
    const QRect g = w.frameGeometry();
    EXPECT_TRUE(screen.contains(g)) << "frame " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                                    << " on a screen of " << screen.width() << "x" << screen.height();
    // The resize rule's minimum client area, and strips that show.
    EXPECT_GE(w.client_width(), 577);
    EXPECT_GE(w.client_height(), 278);
    EXPECT_GT(source_strip()->height(), 0);
    EXPECT_EQ(output_strip()->height(), source_strip()->height());
    EXPECT_TRUE(w.isVisible());
    // And the place saved is where it shows.
    w.close();
    const QByteArray ini = read_settings();
    EXPECT_TRUE(ini.contains("\nY=" + QByteArray::number(w.geometry().y()) + "\n")) << ini.constData();
  }
}

TEST_F(window_test, TheResizeRuleSizesStripsPanelAndSwatches) {
  write_settings("[Window]\nX=10\nY=10\nSize X=700\nSize Y=400\n");
  main_window& w = show();
  auto* source = source_strip();
  auto* output = output_strip();
  auto* bottom = child<QWidget>("bottom_panel");
  w.set_client_height(289);
  settle();
  EXPECT_EQ(w.client_height(), 289);
  EXPECT_EQ(source->height(), 70);
  EXPECT_EQ(output->height(), 70);
  EXPECT_EQ(bottom->y(), source->y() + 72);
  EXPECT_EQ(output->y() + output->height(), 289);
  w.set_client_height(290);
  settle();
  EXPECT_EQ(source->height(), 70);  // 145 div 2 is 72
  auto* inside = child<QWidget>("inside_swatch");
  EXPECT_EQ(inside->width(), child<QGroupBox>("areas_box")->width() - 386 - 7);
  EXPECT_EQ(child<QWidget>("outside_swatch")->width(), inside->width());
  // The text box and the "..." button beside it fill the panel's width.
  auto* lines_button = child<QWidget>("multiline_button");
  EXPECT_EQ(lines_button->geometry().right() + 1, bottom->width() - 8);
  EXPECT_EQ(lines_button->x(), text_edit()->geometry().right() + 1 + 2);
  EXPECT_EQ(text_edit()->x(), 184);
  EXPECT_EQ(source->width(), w.client_width());
  // Smaller than the minimum client size: set back to 577 by 278.
  w.set_client_width(300);
  w.set_client_height(100);
  settle();
  EXPECT_EQ(w.client_width(), 577);
  EXPECT_EQ(w.client_height(), 278);
  EXPECT_EQ(source->height(), output->height());
}

TEST_F(window_test, MaximisedStateSkipsThePlacementKeys) {
  write_settings("[Window]\nState=2\nX=500\nY=500\nSize X=640\nSize Y=480\n");
  main_window& w = show();
  EXPECT_EQ(w.window_state_code(), 2);
  w.set_window_state_code(0);
  EXPECT_TRUE(wait_until([&] { return w.window_state_code() == 0; }));
  settle();
  EXPECT_NE(w.geometry().topLeft(), QPoint(500, 500));
}

// Text too large for the strips at the layout's size, but not for the
// maximised window's: the text is drawn once, at the maximised size, with no
// "too big" box before.
TEST_F(window_test, AWindowStoredMaximisedDrawsItsTextAtTheMaximisedSize) {
  write_settings("[Window]\nState=2\n[Font Params]\nSize=96\n");
  QString box;
  answer_next_box(&box);
  main_window& w = show();
  const platform::canvas& source = source_strip()->surface();
  const auto black_pixels = [&] {
    int n = 0;
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) n += source.pixel(x, y) == platform::colors::black;
    return n;
  };
  EXPECT_TRUE(wait_until([&] { return black_pixels() > 0 || !box.isEmpty(); }));
  EXPECT_EQ(box, QString());
  EXPECT_EQ(w.window_state_code(), 2);
  EXPECT_EQ(source.width(), w.client_width());
  EXPECT_GT(source.height(), 48);
}

TEST_F(window_test, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpenUntilTheUserSaysSo) {
  write_settings("[Font Params]\nText=kept\n");
  main_window& w = show();
  ASSERT_EQ(w.settings_path(), path("titlora.ini"));
  // The program's folder, where the settings are, may no longer be written.
  write_failure::unwritable_dir locked(dir_.path());
  QString error_text, question;
  answer_next_box(&error_text, QMessageBox::Ok, [&] { answer_next_box(&question, QMessageBox::No); });
  w.close();
  EXPECT_EQ(error_text, QStringLiteral("Unable to write to %1.").arg(path("titlora.ini")));
  EXPECT_EQ(question, QStringLiteral("Close without saving the settings?"));
  EXPECT_TRUE(w.isVisible());

  answer_next_box(nullptr, QMessageBox::Ok, [] { answer_next_box(nullptr, QMessageBox::Yes); });
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(read_settings(), "[Font Params]\nText=kept\n");
}

TEST_F(window_test, AcceleratorsAndTabReachTheirTargets) {
  main_window& w = show();
  ASSERT_TRUE(activate());
  QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("diffusion_bar"));
  QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("tot_wid_bar"));
  QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), text_edit());
  // Tab walks the designed order.
  child<QWidget>("tot_wid_bar")->setFocus();
  for (const char* next : {"inside_plain_button", "inside_bmp_button", "inside_select_button", "trans_bar"}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(next)) << next;
  }
}
