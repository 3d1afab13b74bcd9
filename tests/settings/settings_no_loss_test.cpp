// A save of the settings file that is killed, or that meets a full disk or a
// directory it may not write, leaves the old file whole and nothing beside it.
#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/write_failure.h"
#include "settings/settings_file.h"
#include "test_files.h"

namespace {

struct saved_values : settings::settings_values {
  saved_values(const QString& title, int size) {
    model.font.size = size;
    model.inside_bitmap = title + QStringLiteral(".bmp");
    window = {0, 15, 15, 994, 738};
    text = title;
  }
};

class SettingsNoLoss : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath("titlora.ini");
  // Two saves that differ in keys at the start, the middle and the end.
  saved_values old_values{QStringLiteral("old title"), 36};
  saved_values new_values{QStringLiteral("new title, longer than the old one"), 72};

  QByteArray file() const { return test_files::contents(path); }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

  // A save that must fail with the message and leave the old file as it was.
  void expect_refused_save() {
    const QByteArray before = file();
    try {
      settings::save_settings(path, new_values);
      ADD_FAILURE() << "the save went through";
    } catch (const platform::error& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.toStdString());
    }
    EXPECT_EQ(file(), before);
  }
};

TEST_F(SettingsNoLoss, AKilledSaveLeavesTheOldFileOrTheNewOne) {
  const QByteArray old_text = settings::settings_text(old_values).toUtf8();
  const QByteArray new_text = settings::settings_text(new_values).toUtf8();
  settings::save_settings(path, old_values);
  std::mt19937 random(6);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int old_seen = 0, new_seen = 0, left_behind = 0;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Saves the two sets by turns until it is killed; says when it starts.
      close(ready[0]);
      for (bool fresh = true;; fresh = !fresh) {
        settings::save_settings(path, fresh ? new_values : old_values);
        if (write(ready[1], "s", 1) < 0) _exit(1);
      }
    }
    close(ready[1]);
    char started;
    ASSERT_EQ(read(ready[0], &started, 1), 1);
    usleep(delay_us(random));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;

    const QByteArray now = file();
    ASSERT_TRUE(now == old_text || now == new_text) << "round " << round << ":\n" << now.toStdString();
    (now == old_text ? old_seen : new_seen)++;
    // A kill between the temporary file taking a name of its own and that
    // name replacing the file's leaves the temporary behind (the next save
    // removes it); it is never the settings file itself.
    for (const QString& e : entries()) {
      if (e == "titlora.ini") continue;
      ASSERT_TRUE(QRegularExpression("^\\.titlora\\.ini\\.\\d+\\.\\d+\\.tmp$").match(e).hasMatch())
          << e.toStdString();
      QFile::remove(dir.filePath(e));
      ++left_behind;
    }
  }
  // Kills fell between saves of both kinds.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
  RecordProperty("temporaries_left_by_kills", left_behind);
}

TEST_F(SettingsNoLoss, AFullDiskKeepsTheOldFile) {
  settings::save_settings(path, old_values);
  {
    write_failure::full_disk full;
    expect_refused_save();
  }
  EXPECT_EQ(entries(), QStringList{"titlora.ini"});
  // A first save on a full disk creates nothing.
  QFile::remove(path);
  {
    write_failure::full_disk full;
    expect_refused_save();
  }
  EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
}

TEST_F(SettingsNoLoss, AnUnwritableDirectoryKeepsTheOldFile) {
  settings::save_settings(path, old_values);
  {
    write_failure::unwritable_dir locked(dir.path());
    expect_refused_save();
  }
  EXPECT_EQ(entries(), QStringList{"titlora.ini"});
  // The next save, with the directory writable again, goes through whole.
  settings::save_settings(path, new_values);
  EXPECT_EQ(file(), settings::settings_text(new_values).toUtf8());
}

}  // namespace
