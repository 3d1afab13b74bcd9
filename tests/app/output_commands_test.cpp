// Save As and Copy To Clipboard of the real window.
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QImageReader>

#include "platform/controls.h"
#include "platform/paint_box.h"
#include "window_fixture.h"

namespace {

void save_as_in_next_dialog(const QString& name) {
  WindowTest::on_next_dialog([name](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->selectFile(name);
    static_cast<QDialog*>(dlg)->accept();
  });
}

bool render_once(TMainForm& f) {
  f.RenderBitBtn->click();
  QElapsedTimer t;
  t.start();
  while ((f.rendering || f.TextTargetPaintBox->painting()) && t.elapsed() < 20000) QTest::qWait(5);
  return !f.rendering;
}

}  // namespace

TEST_F(WindowTest, SaveAsWritesTheStripPixelForPixelWithAWhiteLastRowAndColumn) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n");
  TMainForm& f = show();
  ASSERT_TRUE(render_once(f));
  const platform::t_canvas& strip = f.TextTargetPaintBox->canvas();
  save_as_in_next_dialog(path("title"));  // no extension: ".bmp" is added
  f.SaveAsItm->trigger();
  QImageReader reader(path("title.bmp"));
  EXPECT_EQ(reader.format(), "bmp");
  const QImage saved = reader.read();
  ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(saved.depth(), 32);  // 24-bit files load as RGB32
  QFile raw(path("title.bmp"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray head = raw.read(30);
  EXPECT_EQ(static_cast<int>(head[28]), 24);  // bits per pixel
  ASSERT_EQ(saved.size(), QSize(strip.width(), strip.height()));
  int differing = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x) {
      const bool border = x == saved.width() - 1 || y == saved.height() - 1;
      const platform::TColor want = border ? platform::clWhite : strip.pixel(x, y);
      differing += platform::from_raw(saved.pixel(x, y)) != want;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(f.bmp_dialog_file_name, path("title.bmp"));  // the dialog adds the extension itself
}

TEST_F(WindowTest, SaveAsCancelledWritesNothingAndKeepsTheRememberedName) {
  TMainForm& f = show();
  f.bmp_dialog_file_name = path("remembered.bmp");
  on_next_dialog([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  f.SaveAsItm->trigger();
  EXPECT_FALSE(QFile::exists(path("remembered.bmp")));
  EXPECT_EQ(f.bmp_dialog_file_name, path("remembered.bmp"));
}

TEST_F(WindowTest, SaveAsAsksBeforeReplacingAFile) {
  TMainForm& f = show();
  QFile old(path("fill.bmp"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the user's fill bitmap");
  old.close();
  // Enter in the dialog on the offered name, then No to the question.
  on_next_dialog([this](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    dlg->selectFile(path("fill.bmp"));
    QTimer::singleShot(50, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::No)->click();
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    static_cast<QDialog*>(dlg)->accept();
  });
  f.SaveAsItm->trigger();
  QFile check(path("fill.bmp"));
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("the user's fill bitmap"));
}

TEST_F(WindowTest, SaveAsToAFileThatCannotBeCreatedSaysSo) {
  TMainForm& f = show();
  const QString name = path("no/such/dir/title.bmp");
  save_as_in_next_dialog(name);
  QString shown;
  QTimer::singleShot(200, [&] { answer_next_box(&shown); });
  QTimer::singleShot(0, f.SaveAsItm, &QAction::trigger);  // from the loop, as a menu click
  QTest::qWait(600);
  EXPECT_EQ(shown, QStringLiteral("Cannot create file %1.").arg(name));
  EXPECT_FALSE(QFile::exists(name));
}

TEST_F(WindowTest, CopyToClipboardLeavesAWhiteFrameOneAndTwoPixelsWide) {
  TMainForm& f = show();
  const platform::t_canvas& strip = f.TextTargetPaintBox->canvas();
  f.ClipItm->trigger();
  const QImage clip = QGuiApplication::clipboard()->image();
  ASSERT_EQ(clip.size(), QSize(strip.width(), strip.height()));
  const int w = clip.width(), h = clip.height();
  for (auto [x, y] : {std::pair{0, 5}, {5, 0}, {w - 1, 5}, {w - 2, 5}, {5, h - 1}, {5, h - 2}})
    EXPECT_EQ(platform::from_raw(clip.pixel(x, y)), platform::clWhite) << x << "," << y;
  EXPECT_EQ(platform::from_raw(clip.pixel(1, 1)), strip.pixel(1, 1));
  EXPECT_EQ(platform::from_raw(clip.pixel(w - 3, h - 3)), strip.pixel(w - 3, h - 3));
}

TEST_F(WindowTest, OutputAndHelpShortcutsDoNothingDuringARender) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n");
  TMainForm& f = show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QGuiApplication::clipboard()->clear();
  f.RenderBitBtn->click();
  for (Qt::Key k : {Qt::Key_S, Qt::Key_C, Qt::Key_I, Qt::Key_A}) QTest::keyClick(&f, k, Qt::ControlModifier);
  f.SaveAsItmClick();  // reached by any other way: inert as well
  f.ClipItmClick();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
  // Ctrl+X during the render: the window closes about 400 ms later.
  QElapsedTimer t;
  t.start();
  QTest::keyClick(&f, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(f.isVisible());
  while (f.isVisible() && t.elapsed() < 5000) QTest::qWait(5);
  EXPECT_FALSE(f.isVisible());
  EXPECT_GE(t.elapsed(), 350);
}
