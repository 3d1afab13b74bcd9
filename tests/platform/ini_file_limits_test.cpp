// The ini file against files far larger than a settings file, devices that
// never end, and values no integer can hold.
#include <sys/stat.h>

#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/ini_file.h"

using platform::ini_file;

namespace {

constexpr qint64 limit = qint64{16} << 20;

class IniFileLimits : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath("titlora.ini");

  // head, then filler bytes up to size, then tail.
  void put(const QByteArray& head, qint64 size, char filler, const QByteArray& tail = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head);
    const QByteArray block(1 << 20, filler);
    for (qint64 left = size - head.size() - tail.size(); left > 0; left -= block.size())
      f.write(block.constData(), std::min<qint64>(left, block.size()));
    f.write(tail);
  }
  QByteArray head_of_file(qint64 n) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
  }
};

}  // namespace

TEST_F(IniFileLimits, AValueOfMillionsOfDigitsIsNoIntegerAndIsNeverCut) {
  // 20 MiB of digits under "Size": the file is over the limit, so its value
  // line, which ends beyond it, does not count; the key before it does.
  put("[Font Params]\nColr=255\nSize=", 20 << 20, '9', "\nBold=1\n");
  const ini_file ini(path);
  EXPECT_EQ(ini.read_integer("Font Params", "Colr", 0), 255);
  EXPECT_EQ(ini.read_integer("Font Params", "Size", 36), 36);
  EXPECT_EQ(ini.read_bool("Font Params", "Bold", false), false);  // beyond the limit
  // Within the limit, a value of a million digits is cut to 1023 characters
  // and is no integer.
  put("[Font Params]\nSize=", 1 << 20, '7', "\n");
  EXPECT_EQ(ini.read_string("Font Params", "Size", "").size(), 1023);
  EXPECT_EQ(ini.read_integer("Font Params", "Size", 36), 36);
  EXPECT_EQ(platform::parse_ini_integer(QString(1 << 20, u'0') + u'1', 5), 1);
  EXPECT_EQ(platform::parse_ini_integer(QString(1 << 20, u'9'), 5), 5);
}

TEST_F(IniFileLimits, AFileAtTheLimitIsRewrittenAndOneOverItIsLeftAlone) {
  put("[S]\nk=old\n;", limit, 'x', "\n");
  ini_file ini(path);
  ini.write_string("S", "k", "new");
  EXPECT_EQ(ini.read_string("S", "k", ""), "new");
  EXPECT_EQ(QFileInfo(path).size(), limit);

  put("[S]\nk=old\n;", limit + 1, 'x', "\n");
  EXPECT_EQ(ini.read_string("S", "k", ""), "old");
  EXPECT_THROW(ini.write_string("S", "k", "new"), platform::error);
  EXPECT_EQ(QFileInfo(path).size(), limit + 1);
  EXPECT_EQ(head_of_file(10), "[S]\nk=old\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"titlora.ini"});
}

TEST_F(IniFileLimits, ASaveThatWouldPassTheLimitIsRefusedAndKeepsTheOldFile) {
  // The program reads no more than the limit: a file it wrote past it would
  // lose its last lines at the next start, and refuse every later save.
  put("[S]\nk=old\n;", limit - 1, 'x', "\n");
  ini_file ini(path);
  try {
    ini.write_string("S", "k", "newer");
    FAIL() << "a save past the limit succeeded";
  } catch (const platform::error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.toStdString());
  }
  EXPECT_EQ(QFileInfo(path).size(), limit - 1);
  EXPECT_EQ(head_of_file(10), "[S]\nk=old\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"titlora.ini"});
  // Up to the limit it is written.
  ini.write_string("S", "k", "oldx");
  EXPECT_EQ(QFileInfo(path).size(), limit);
  EXPECT_EQ(ini.read_string("S", "k", ""), "oldx");
}

TEST_F(IniFileLimits, DevicesAndPipesAreNoSettingsFileAndAreNeverReplaced) {
  // A pipe with no writer would block the open for ever.
  ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  ini_file pipe(path);
  EXPECT_EQ(pipe.read_integer("Fill Params", "Max Edge Width", 13), 13);
  EXPECT_THROW(pipe.write_integer("Fill Params", "Max Edge Width", 1), platform::error);
  struct stat st {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Endless zeros, only read.
  const ini_file zeros(QStringLiteral("/dev/zero"));
  EXPECT_EQ(zeros.read_string("Font Params", "Text", "Titlora!"), "Titlora!");
}

// A text of n tiny sections, as a settings or presets file that has grown
// by hand or by a tool: "[s0]\nk=1\n" and so on.
QByteArray tiny_sections(int n) {
  QByteArray text;
  for (int i = 0; i < n; ++i) text += "[s" + QByteArray::number(i) + "]\nk=1\n";
  return text;
}

// What a save does: the keys of sections the file lacks, one added to a
// section in its middle, keys it has rewritten, and reads between.
qint64 lines_parsed_by_a_save(int n) {
  platform::ini_text text(tiny_sections(n));
  for (const char* section : {"Window", "Fill Params", "Style Params"})
    for (int k = 0; k < 40; ++k) text.write_integer(section, QStringLiteral("Key %1").arg(k), k);
  text.write_string("s7", "new", "x");
  for (int k = 0; k < 40; ++k) text.write_integer("Fill Params", QStringLiteral("Key %1").arg(k), -k);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(text.read_integer("Fill Params", QStringLiteral("Key %1").arg(k), 1), -k);
  return text.lines_parsed();
}

TEST(IniTextWrites, CostTheSameInAFileOfAnySize) {
  // Each line is parsed once, for the index; a write parses nothing more,
  // wherever its key goes.
  const qint64 small = lines_parsed_by_a_save(2000), large = lines_parsed_by_a_save(8000);
  EXPECT_EQ(small, 2 * 2000);
  EXPECT_EQ(large, 2 * 8000);
}

TEST(IniTextWrites, NewKeysGoAfterTheirSectionsLastKeyInAnyOrder) {
  platform::ini_text text(QByteArray("[a]\nx=1\n; about b\n[b]\ny=2\n"));
  text.write_string("c", "z", "3");   // a new section at the end
  text.write_string("a", "x2", "4");  // after a's last key, before b's comment
  text.write_string("d", "w", "5");
  text.write_string("c", "z2", "6");  // after c's, before d
  text.write_string("a", "x3", "7");
  text.write_string("b", "y2", "8");  // b's last key was the text's last line
  text.write_string("D", "W", "9");   // names match in any case
  EXPECT_EQ(text.bytes().toStdString(),
            "[a]\nx=1\nx2=4\nx3=7\n; about b\n[b]\ny=2\ny2=8\n\n[c]\nz=3\nz2=6\n\n[d]\nW=9\n");
  // A text read afresh finds every key where the writes put it.
  const platform::ini_text again(text.bytes());
  for (const auto& [section, key, value] : {std::tuple{"a", "x3", "7"}, std::tuple{"c", "z2", "6"},
                                           std::tuple{"b", "y2", "8"}, std::tuple{"d", "w", "9"}})
    EXPECT_EQ(again.value(section, key).value_or("<none>").toStdString(), value) << section << "/" << key;
  // A name that would not read back as itself: the text as a reader sees it.
  text.write_string(" e ", "v", "1");
  EXPECT_EQ(text.value("e", "v").value_or("<none>").toStdString(), "1");
}
