// The window on a full disk, in a directory it may not write, and with a
// fill bitmap too large to hold: the message, the old files as they were,
// nothing left beside them, and the window goes on.
#include <QDir>

#include "platform/write_failure.h"
#include "window_fixture.h"
#include "test_files.h"

namespace {

using test_files::contents;

// Each test makes a write or a load fail, then checks the message shown and what remains on disk
// or in the window. The write failures are scoped objects, so each lasts for one block and the
// checks after it read the directory normally. Hidden names are listed too, so a leftover dot file
// would show up.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

class window_no_loss : public window_test {};

TEST_F(window_no_loss, SaveAsOnAFullDiskLeavesTheOldPictureOrNone) {
  show();
  write_file(path("old.bmp"), "the user's old picture");
  for (const QString name : {QStringLiteral("new.bmp"), QStringLiteral("old.bmp")}) {
    write_failure::full_disk full;
    EXPECT_EQ(save_as(path(name)), QStringLiteral("Cannot create file %1.").arg(path(name)));
  }
  EXPECT_EQ(contents(path("old.bmp")), "the user's old picture");
  EXPECT_FALSE(entries(dir_.path()).contains("new.bmp"));
  // filter matches a substring, so a leftover such as old.bmp.tmp would be listed too and break
  // the equality.
  EXPECT_EQ(entries(dir_.path()).filter(".bmp"), QStringList{"old.bmp"});
}

TEST_F(window_no_loss, SaveAsIntoALockedDirectoryLeavesTheOldPicture) {
  show();
  ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
  const QString name = path("locked/title.bmp");
  write_file(name, "the user's old picture");
  {
    write_failure::unwritable_dir locked(path("locked"));
    EXPECT_EQ(save_as(name), QStringLiteral("Cannot create file %1.").arg(name));
  }
  EXPECT_EQ(contents(name), "the user's old picture");
  EXPECT_EQ(entries(path("locked")), QStringList{"title.bmp"});
}

TEST_F(window_no_loss, ClosingOnAFullDiskKeepsTheOldSettingsAndTheWindow) {
  write_settings("[Font Params]\nText=kept\n");
  main_window& w = show();
  QString error_text;
  {
    write_failure::full_disk full;
    // The second answer is queued before Ok is clicked, ready for the question that follows the
    // error; No there leaves the window open.
    answer_next_box(&error_text, QMessageBox::Ok, [] { answer_next_box(nullptr, QMessageBox::No); });
    w.close();
  }
  EXPECT_EQ(error_text, QStringLiteral("Unable to write to %1.").arg(w.settings_path()));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(read_settings(), "[Font Params]\nText=kept\n");
  EXPECT_EQ(entries(dir_.path()).filter("titlora.ini"), QStringList{"titlora.ini"});
}

TEST_F(window_no_loss, AFillBitmapOverTheLimitIsReportedAndTheWindowGoesOn) {
  // A header that declares 12000 x 12000 pixels of 24 bits, and nothing else.
  const QByteArray huge = test_files::bmp_header_declaring(12000, 12000);
  // At 3 bytes a pixel, 12000 x 12000 needs 432,000,000 bytes, about 412 MiB, which is over the
  // 256 MiB limit.
  write_file(path("huge.bmp"), huge);
  write_settings("[Fill Params]\nInside Plain Colr=0\nInside Bitmap Width=7\nInside Bitmap=" +
                 path("huge.bmp").toUtf8() + "\n");
  QString shown;
  // Queued before show(), since the box may open while the window is still being shown.
  answer_next_box(&shown);
  main_window& w = show();
  EXPECT_TRUE(wait_until([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QStringLiteral("Cannot load %1: the picture is 12000 x 12000 pixels, more than 256 MiB.")
                       .arg(path("huge.bmp")));
  // The width from the same settings section is kept although the bitmap failed to load.
  EXPECT_EQ(w.model().inside_tile_width, 7);
  EXPECT_TRUE(w.isVisible());
}
