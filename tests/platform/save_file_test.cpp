// Replacing a file: a sync that fails, a writer killed part way, and names
// that are not UTF-8.
#include "platform/save_file.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/local_file.h"
#include "test_files.h"

namespace {

using platform::replace_file;

int sync_error = 0;
int failing_sync(int) {
  errno = sync_error;
  return -1;
}
int killing_sync(int) { return raise(SIGKILL); }

// Puts fdatasync back at the end of a test.
struct sync_restorer {
  ~sync_restorer() { platform::set_sync_function(nullptr); }
};

class SaveFile : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  void put(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QStringList entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir dir_;
  sync_restorer restorer_;
};

TEST_F(SaveFile, ASyncThatFailsFailsTheReplaceAndKeepsTheOldFile) {
  // The data written may never reach the disk (NFS, a quota): the old file
  // must stay until the new one is known to be there.
  const struct {
    int error;
    const char* reason;
  } cases[] = {{EIO, "Input/output error"}, {EDQUOT, "the disk is full"}, {ENOSPC, "the disk is full"}};
  put("t.ini", "old");
  platform::set_sync_function(failing_sync);
  for (const auto& c : cases) {
    sync_error = c.error;
    for (const char* name : {"t.ini", "new.ini"}) {
      QString reason;
      EXPECT_FALSE(replace_file(path(name), "new", reason)) << name;
      EXPECT_EQ(reason.toStdString(), c.reason) << name;
    }
    EXPECT_EQ(test_files::contents(path("t.ini")), "old");
    EXPECT_EQ(entries(), QStringList{"t.ini"}) << "no new file, no temporary file";
  }
  platform::set_sync_function(nullptr);
  QString reason;
  EXPECT_TRUE(replace_file(path("t.ini"), "new", reason)) << reason.toStdString();
  EXPECT_EQ(test_files::contents(path("t.ini")), "new");
}

TEST_F(SaveFile, TheNextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
  put("t.ini", "old");
  // A writer killed between writing its temporary file and renaming it.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    platform::set_sync_function(killing_sync);
    QString reason;
    replace_file(path("t.ini"), "new", reason);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(entries().size(), 2) << entries().join(' ').toStdString();
  const QString left = entries().front();
  EXPECT_TRUE(left.startsWith(QStringLiteral(".t.ini.%1.").arg(writer)) && left.endsWith(".tmp")) << left.toStdString();
  EXPECT_EQ(test_files::contents(path(left)), "new");

  // Of the same pattern but not left by a dead process: a running one's
  // (the test runner's), this process's own while it runs; and files of
  // other names.
  const QStringList kept = {QStringLiteral(".t.ini.%1.1.tmp").arg(getppid()),
                            QStringLiteral(".t.ini.%1.3.tmp").arg(getpid()),
                            QStringLiteral(".other.ini.%1.1.tmp").arg(writer),
                            ".t.ini.backup.tmp",
                            "t.ini.bak",
                            QStringLiteral("t.ini.%1.1.tmp").arg(writer)};
  for (const QString& k : kept) put(k, "keep");
  // This process's id on a file older than the process: the id was reused.
  const QString reused = QStringLiteral(".t.ini.%1.2.tmp").arg(getpid());
  put(reused, "stale");
  const timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(path(reused).toLocal8Bit().constData(), long_ago), 0);

  QString reason;
  ASSERT_TRUE(replace_file(path("t.ini"), "newest", reason)) << reason.toStdString();
  QStringList expected = kept;
  expected << "t.ini";
  expected.sort();
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(test_files::contents(path("t.ini")), "newest");
}

TEST_F(SaveFile, NamesThatAreNotUtf8StayTwoFiles) {
  const QByteArray e9 = QFile::encodeName(dir_.path()) + "/caf\xE9.png";
  const QByteArray e8 = QFile::encodeName(dir_.path()) + "/caf\xE8.png";
  QString reason;
  ASSERT_TRUE(replace_file(platform::file_name_from_local(e9), "e9", reason)) << reason.toStdString();
  ASSERT_TRUE(replace_file(platform::file_name_from_local(e8), "e8", reason)) << reason.toStdString();
  for (const auto& [name, bytes] : {std::pair{e9, "e9"}, std::pair{e8, "e8"}}) {
    EXPECT_TRUE(platform::is_regular_file(platform::file_name_from_local(name)));
    QFile f;
    const int fd = ::open(name.constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << name.toStdString();
    ASSERT_TRUE(f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(::unlink(name.constData()), 0);  // QTemporaryDir would not find it
  }
}

// Someone else's user: a file or a link of theirs can only be made by the
// superuser, so without its rights these tests have nothing to try.
constexpr uid_t other_user = 65534;
constexpr gid_t other_group = 65534;

TEST_F(SaveFile, TheNewFileKeepsTheOldOnesOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  put("theirs.png", "their picture");
  const QByteArray name = QFile::encodeName(path("theirs.png"));
  ASSERT_EQ(chown(name.constData(), other_user, other_group), 0);
  ASSERT_EQ(chmod(name.constData(), 0640), 0);
  QString reason;
  ASSERT_TRUE(replace_file(path("theirs.png"), "a new picture", reason)) << reason.toStdString();
  struct stat st {};
  ASSERT_EQ(stat(name.constData(), &st), 0);
  EXPECT_EQ(st.st_uid, other_user);
  EXPECT_EQ(st.st_gid, other_group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test_files::contents(path("theirs.png")), "a new picture");
}

// A link in a shared directory may have been planted to make a save write a
// file of the planter's choosing; one's own link (a dotfile kept elsewhere)
// is followed, and stays a link.
TEST_F(SaveFile, OnlyALinkOfTheUsersOwnIsFollowed) {
  put("target.ini", "the target");
  ASSERT_EQ(symlink("target.ini", QFile::encodeName(path("own.ini")).constData()), 0);
  QString reason;
  ASSERT_TRUE(replace_file(path("own.ini"), "through my link", reason)) << reason.toStdString();
  EXPECT_EQ(test_files::contents(path("target.ini")), "through my link");
  EXPECT_TRUE(QFileInfo(path("own.ini")).isSymLink());

  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a link of another user";
  const QByteArray planted = QFile::encodeName(path("planted.ini"));
  for (const char* to : {"target.ini", "own.ini", "missing.ini"}) {
    ASSERT_EQ(symlink(to, planted.constData()), 0);
    ASSERT_EQ(lchown(planted.constData(), other_user, other_group), 0);
    EXPECT_FALSE(replace_file(path("planted.ini"), "through their link", reason)) << to;
    EXPECT_EQ(reason, "it is a link that belongs to another user");
    EXPECT_EQ(test_files::contents(path("target.ini")), "through my link");
    EXPECT_FALSE(QFile::exists(path("missing.ini")));
    // The settings and presets files say it as they say any failed save.
    try {
      platform::ini_file(path("planted.ini")).write_string("S", "k", "v");
      ADD_FAILURE() << "written through " << to;
    } catch (const platform::error& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path("planted.ini").toStdString());
    }
    EXPECT_TRUE(QFileInfo(path("planted.ini")).isSymLink());
    ASSERT_EQ(unlink(planted.constData()), 0);
  }
  EXPECT_EQ(entries(), (QStringList{"own.ini", "target.ini"}));
}

TEST_F(SaveFile, ANameHoldingANulIsRefused) {
  put("v.txt", "the user's notes");
  QString reason;
  EXPECT_FALSE(replace_file(path("v.txt") + QChar(0) + ".png", "a picture", reason));
  EXPECT_EQ(reason, "its name holds a NUL character, which no file name can");
  EXPECT_EQ(test_files::contents(path("v.txt")), "the user's notes");
  EXPECT_EQ(platform::open_regular_file(path("v.txt") + QChar(0) + ".png", reason), -1);
  EXPECT_FALSE(platform::is_regular_file(path("v.txt") + QChar(0)));
}

TEST_F(SaveFile, EveryNameOfOneFileHasOneKey) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
  ASSERT_EQ(symlink("real", QFile::encodeName(path("link")).constData()), 0);
  put("real/a.png", "a");
  ASSERT_EQ(::link(QFile::encodeName(path("real/a.png")).constData(), QFile::encodeName(path("hard.png")).constData()), 0);
  using platform::file_key;
  EXPECT_EQ(file_key(path("real/a.png")), file_key(path("link/a.png")));
  EXPECT_EQ(file_key(path("real/a.png")), file_key(path("hard.png")));
  EXPECT_EQ(file_key(path("real/a.png")), file_key(path("link/../real/./a.png")));
  // Files yet to be made: by the place they would be made in.
  EXPECT_EQ(file_key(path("real/new.png")), file_key(path("link/new.png")));
  EXPECT_NE(file_key(path("real/new.png")), file_key(path("real/New.png")));
  EXPECT_NE(file_key(path("real/a.png")), file_key(path("real/new.png")));
  ASSERT_EQ(symlink("real/later.png", QFile::encodeName(path("dangling.png")).constData()), 0);
  EXPECT_EQ(file_key(path("dangling.png")), file_key(path("real/later.png")));
}

TEST(LocalFileName, AnyBytesComeBackAsTheyWereAndUtf8ReadsAsText) {
  const struct {
    QByteArray bytes;
    qsizetype characters;  // as UTF-16 units
  } cases[] = {
      {"plain", 5},
      {"caf\xC3\xA9", 4},              // UTF-8: é
      {"\xF0\x9D\x84\x9E", 2},         // UTF-8: a character beyond 16 bits
      {"caf\xE9", 4},                  // Latin-1
      {"\xE9\xE8", 2},
      {"\xC0\xAF", 2},                 // an overlong "/"
      {"\xED\xA0\x80", 3},             // a surrogate in UTF-8 form
      {"\xF4\x90\x80\x80", 4},         // beyond U+10FFFF
      {"\xE2\x82", 2},                 // a sequence cut short
      {"\xF0\x9D\x84\x9E\xE9", 3},
  };
  for (const auto& c : cases) {
    const QString name = platform::file_name_from_local(c.bytes);
    EXPECT_EQ(name.size(), c.characters) << c.bytes.toHex().toStdString();
    EXPECT_EQ(platform::local_file_name(name), c.bytes) << c.bytes.toHex().toStdString();
    if (QString::fromUtf8(c.bytes).toUtf8() == c.bytes) EXPECT_EQ(name, QString::fromUtf8(c.bytes));
  }
}

}  // namespace
