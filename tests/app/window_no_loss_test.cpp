// The window on a full disk, in a directory it may not write, and with a
// fill bitmap too large to hold: the message, the old files as they were,
// nothing left beside them, and the window goes on.
#include <QAction>
#include <QDir>
#include <QFileDialog>

#include "platform/write_failure.h"
#include "window_fixture.h"
#include "test_files.h"

namespace {

// The next file dialog accepts name; a question about replacing it is
// answered Yes.
void save_as_in_next_dialog(const QString& name) {
  WindowTest::on_next_dialog([name](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->selectFile(name);
    QTimer::singleShot(50, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr) yes->click();
    });
    static_cast<QDialog*>(dlg)->accept();
  });
}

using test_files::contents;

QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

class WindowNoLoss : public WindowTest {
 protected:
  // Save As to name from the menu, as a click does; gives the message shown.
  QString save_as(const QString& name) {
    save_as_in_next_dialog(name);
    QString shown;
    QTimer::singleShot(250, [&] { answer_next_box(&shown); });
    QTimer::singleShot(0, form().SaveAsItm, &QAction::trigger);
    QTest::qWait(700);
    return shown;
  }
  void put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(WindowNoLoss, SaveAsOnAFullDiskLeavesTheOldPictureOrNone) {
  show();
  put(path("old.bmp"), "the user's old picture");
  for (const QString name : {QStringLiteral("new.bmp"), QStringLiteral("old.bmp")}) {
    write_failure::t_full_disk full;
    EXPECT_EQ(save_as(path(name)), QStringLiteral("Cannot create file %1.").arg(path(name)));
  }
  EXPECT_EQ(contents(path("old.bmp")), "the user's old picture");
  EXPECT_FALSE(entries(dir_.path()).contains("new.bmp"));
  EXPECT_EQ(entries(dir_.path()).filter(".bmp"), QStringList{"old.bmp"});
}

TEST_F(WindowNoLoss, SaveAsIntoALockedDirectoryLeavesTheOldPicture) {
  show();
  ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
  const QString name = path("locked/title.bmp");
  put(name, "the user's old picture");
  {
    write_failure::t_unwritable_dir locked(path("locked"));
    EXPECT_EQ(save_as(name), QStringLiteral("Cannot create file %1.").arg(name));
  }
  EXPECT_EQ(contents(name), "the user's old picture");
  EXPECT_EQ(entries(path("locked")), QStringList{"title.bmp"});
}

TEST_F(WindowNoLoss, ClosingOnAFullDiskKeepsTheOldSettingsAndTheWindow) {
  write_settings("[Font Params]\nText=kept\n");
  TMainForm& f = show();
  QString error_text;
  {
    write_failure::t_full_disk full;
    answer_next_box(&error_text);
    QTimer::singleShot(100, [] { answer_next_box(nullptr, QMessageBox::No); });
    f.close();
    settle(300);
  }
  EXPECT_EQ(error_text, QStringLiteral("Unable to write to %1.").arg(f.settings_path));
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(read_settings(), "[Font Params]\nText=kept\n");
  EXPECT_EQ(entries(dir_.path()).filter("titlora.ini"), QStringList{"titlora.ini"});
}

TEST_F(WindowNoLoss, AFillBitmapOverTheLimitIsReportedAndTheWindowGoesOn) {
  // A header that declares 12000 x 12000 pixels of 24 bits, and nothing else.
  const QByteArray huge = test_files::bmp_header_declaring(12000, 12000);
  put(path("huge.bmp"), huge);
  write_settings("[Fill Params]\nInside Plain Colr=0\nInside Bitmap Width=7\nInside Bitmap=" +
                 path("huge.bmp").toUtf8() + "\n");
  QString shown;
  answer_next_box(&shown);
  TMainForm& f = show();
  QTest::qWait(100);
  EXPECT_EQ(shown, QStringLiteral("Cannot load %1: the picture is 12000 x 12000 pixels, more than 256 MiB.")
                       .arg(path("huge.bmp")));
  EXPECT_EQ(f.params.inside_tile_width, 7);
  EXPECT_TRUE(f.isVisible());
}
