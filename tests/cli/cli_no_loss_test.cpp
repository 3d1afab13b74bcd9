// titlora-render on a full disk, into a directory it may not write, onto a
// pipe, with a mask too large to hold and --set lines for a settings file
// too large to take them: exit 1 with the reason, the old output as it was,
// and nothing left beside it.
#include <sys/stat.h>

#include <QtEndian>

#include "cli_fixture.h"
#include "platform/write_failure.h"

using cli_fixture::run_result;

namespace {

class CliNoLoss : public cli_fixture::CliTest {
 protected:
  QStringList entries(const QString& sub = {}) const {
    return QDir(path(sub)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  void expect_refused(const run_result& r, const QString& output) const {
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot write " + output + ": ")) << r.err.toStdString();
  }
};

}  // namespace

TEST_F(CliNoLoss, AFullDiskLeavesTheOldOutputOrNone) {
  write_file("old.png", "the user's old picture");
  // The default title: no settings file needs writing on the way.
  for (const QString out : {QStringLiteral("new.png"), QStringLiteral("old.png"), QStringLiteral("new.bmp")}) {
    write_failure::full_disk full;
    expect_refused(run({"-o", out}), out);
  }
  EXPECT_EQ(read_file("old.png"), "the user's old picture");
  EXPECT_EQ(entries(), QStringList{"old.png"});
}

TEST_F(CliNoLoss, ALockedDirectoryLeavesTheOldOutput) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
  write_file("locked/out.png", "the user's old picture");
  {
    write_failure::unwritable_dir locked(path("locked"));
    expect_refused(run({"--text", "Hi", "-o", "locked/out.png"}), "locked/out.png");
  }
  EXPECT_EQ(read_file("locked/out.png"), "the user's old picture");
  EXPECT_EQ(entries("locked"), QStringList{"out.png"});
}

TEST_F(CliNoLoss, AnOutputThatIsAPipeIsLeftAPipe) {
  ASSERT_EQ(mkfifo(path("pipe.png").toLocal8Bit().constData(), 0600), 0);
  const run_result r = run({"--text", "Hi", "-o", "pipe.png"});
  expect_refused(r, "pipe.png");
  EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
  struct stat st {};
  ASSERT_EQ(stat(path("pipe.png").toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CliNoLoss, AMaskOverTheLimitIsRefusedWithItsSize) {
  // A PNG of 16384 x 8192 pixels (512 MiB as 32-bit pixels) with no image
  // data.
  const auto crc32 = [](const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes) {
      c ^= quint8(b);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return qToBigEndian(~c);
  };
  const auto chunk = [&](const QByteArray& type_and_data) {
    const quint32 length = qToBigEndian(quint32(type_and_data.size() - 4));
    const quint32 crc = crc32(type_and_data);
    return QByteArray(reinterpret_cast<const char*>(&length), 4) + type_and_data +
           QByteArray(reinterpret_cast<const char*>(&crc), 4);
  };
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                         chunk(QByteArray("IHDR\0\0\x40\0\0\0\x20\0\x08\x02\0\0\0", 17)) + chunk("IDAT") +
                         chunk("IEND");
  write_file("big.png", png);
  write_file("out.png", "the user's old picture");
  const run_result r = run({"--mask", "big.png", "--set", "Fill Params/Max Edge Width=33", "-o", "out.png"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("cannot read mask big.png: the picture is 16384 x 8192 pixels, more than 256 MiB"))
      << r.err.toStdString();
  EXPECT_EQ(read_file("out.png"), "the user's old picture");
}

TEST_F(CliNoLoss, SetLinesForASettingsFileOverTheLimitAreRefused) {
  QByteArray big = "[Font Params]\nText=big\nSize=";
  big += QByteArray((17 << 20) - big.size(), '9') + "\n";
  write_file("big.ini", big);
  write_file("out.png", "the user's old picture");
  const run_result r = run({"--settings", "big.ini", "--set", "Font Params/Bold=1", "-o", "out.png"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("cannot add --set lines to settings file big.ini: it is larger than 16 MiB"))
      << r.err.toStdString();
  EXPECT_EQ(read_file("out.png"), "the user's old picture");
  // Read alone, it counts up to its last line within the limit, as the
  // window reads it.
  const run_result alone = run({"--settings", "big.ini", "--print-settings"});
  EXPECT_EQ(alone.code, 0) << alone.err.toStdString();
  EXPECT_TRUE(alone.out.contains("\nText=big\nColr=0\nName=Arial\nSize=36\n")) << alone.out.toStdString();
}
