/*
 * Runs platform::ini_file against real files in a temporary directory, checking both the values it
 * reads and the exact bytes it leaves behind. A typical test stores bytes with put, opens an
 * ini_file on the same path, reads or writes through it, and compares get with the expected file.
 * The bytes are compared while the ini_file is still alive, so a write has to reach the disk
 * before its call returns. Refused writes must throw, keep the old contents and leave no extra
 * file in the directory.
 */
#include "platform/ini_file.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/write_failure.h"

#include "platform/error.h"
#include "platform/local_file.h"
#include "test_files.h"

using namespace platform;

namespace {

class IniFile : public test_files::one_file_test {
 protected:
  IniFile() : one_file_test("t.ini") {}
  // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
  // fail the comparison.
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

// The default, -7, is no case's proper value, so getting it back means the text was refused.
// Hexadecimal is bounded by value and not by digit count: $000000001 has nine digits and gives 1,
// while $100000000 needs 33 bits and is refused. Its 32 bits are taken as they stand, so $FFFFFFFF
// is -1, whereas the decimal 2147483648 is one past INT_MAX and is refused.
TEST_F(IniFile, ReadIntegerRules) {
  // Blanks at the ends of a value are not part of it, so leading spaces
  // reach read_integer only inside quotes.
  const struct {
    const char* stored;
    int want;
  } cases[] = {
      {"0x00FF00", 65280},   {"$00FF00", 65280},     {"0X1f", 31},          {"$abCD", 0xABCD},
      {"0x", -7},            {"$", -7},              {"0x$5", -7},          {"0xG", -7},
      {"$FFFFFFFF", -1},     {"$80000000", INT_MIN}, {"$100000000", -7},    {"$000000001", 1},
      {"\"   12\"", 12},     {"\"  $10\"", 16},      {"\"  0x10\"", -7},    {"\"12 \"", -7},
      {"12a", -7},           {"1.5", -7},            {"+5", 5},             {"-4", -4},
      {"+$5", -7},           {"$-5", -7},            {"-0x5", -7},          {"--5", -7},
      {"-", -7},             {"+", -7},              {"2147483647", INT_MAX}, {"2147483648", -7},
      {"-2147483648", INT_MIN}, {"-2147483649", -7}, {"000000000000000000042", 42},
      {"99999999999999999999999999", -7},            {"", -7},              {"\xD9\xA3", -7},
  };
  // Case i is stored under the key "k" followed by i, such as "k0 = 0x00FF00"; the blanks around
  // the equals sign must not reach the value.
  QByteArray file = "[S]\n";
  for (int i = 0; i < int(std::size(cases)); ++i) file += "k" + QByteArray::number(i) + " = " + cases[i].stored + "\n";
  put(file);
  const ini_file ini(path);
  for (int i = 0; i < int(std::size(cases)); ++i)
    EXPECT_EQ(ini.read_integer("S", QString("k%1").arg(i), -7), cases[i].want) << cases[i].stored;
  EXPECT_EQ(ini.read_integer("S", "missing", -7), -7);
  EXPECT_EQ(ini.read_integer("T", "k0", -7), -7);
}

TEST_F(IniFile, ReadBoolIsIntegerNotZero) {
  put("[S]\ntwo=2\nzero=0\njunk=yes\nminus=-1\n");
  const ini_file ini(path);
  EXPECT_TRUE(ini.read_bool("S", "two", false));
  EXPECT_TRUE(ini.read_bool("S", "minus", false));
  EXPECT_FALSE(ini.read_bool("S", "zero", true));
  // Asked with both defaults, because a value that is no integer must give back the caller's
  // default and not a fixed true or false.
  EXPECT_TRUE(ini.read_bool("S", "junk", true));
  EXPECT_FALSE(ini.read_bool("S", "junk", false));
  EXPECT_TRUE(ini.read_bool("S", "missing", true));
}

TEST_F(IniFile, ReadStringCutsAndTellsEmptyFromMissing) {
  const QString long_text(1500, u'a');
  // The last character takes two UTF-16 units, at indexes 1022 and 1023. A plain cut to 1023 units
  // would keep the first and lose the second, so the result has to stop at 1022.
  QString surrogate_at_cut = QString(1022, u'b') + QString::fromUtf8("\xF0\x9F\x98\x80") + "zz";
  put("[S]\nlong=" + long_text.toUtf8() + "\nempty=\nsmile=" + surrogate_at_cut.toUtf8() + "\n");
  const ini_file ini(path);
  EXPECT_EQ(ini.read_string("S", "long", "d"), QString(1023, u'a'));
  EXPECT_EQ(ini.read_string("S", "empty", "d"), "");
  EXPECT_EQ(ini.read_string("S", "missing", "d"), "d");
  // Half of a character is never kept.
  EXPECT_EQ(ini.read_string("S", "smile", "d"), QString(1022, u'b'));
}

TEST_F(IniFile, MissingFileGivesDefaultsAndCreatesNothing) {
  const ini_file ini(path);
  EXPECT_EQ(ini.read_string("S", "k", "d"), "d");
  EXPECT_EQ(ini.read_integer("S", "k", 3), 3);
  // Reading must not create the file; only a write may.
  EXPECT_FALSE(QFile::exists(path));
  const ini_file in_missing_dir(dir.filePath("no/such/dir/t.ini"));
  EXPECT_EQ(in_missing_dir.read_integer("S", "k", 4), 4);
}

TEST_F(IniFile, EditsInPlaceAndKeepsWhatItDoesNotKnow) {
  // Binary junk, a NUL included, stays byte for byte.
  static const char before[] =
      "; comment\r\n"
      "[window]\r\n"
      "STATE = 2\r\n"
      "other=keep me\r\n"
      "\r\n"
      "; about the next section\r\n"
      "[Misc]\r\n"
      "junk line without equals\r\n"
      "x=\xFF\xFE\x00raw\r\n";
  // The length is passed explicitly because the text holds a NUL, where a length found by strlen
  // would stop; the 1 taken off is the literal's own terminator.
  put(QByteArray(before, sizeof before - 1));
  ini_file ini(path);
  EXPECT_EQ(ini.read_integer("Window", "State", 0), 2);
  // The key is found in any case and its whole line is replaced, so "STATE = 2" becomes "State=1"
  // in the caller's spelling, while the section's header keeps its own.
  ini.write_integer("Window", "State", 1);
  // A new key goes after the section's last key, ahead of the blank line and the comment that
  // belong to the next section.
  ini.write_integer("Window", "X", 15);
  // A section the file lacks is added at the end after a blank line, with the CR LF line ends the
  // file already uses.
  ini.write_string("Font Params", "Name", "Arial");
  static const char after[] =
      "; comment\r\n"
                              "[window]\r\n"
                              "State=1\r\n"
                              "other=keep me\r\n"
                              "X=15\r\n"
                              "\r\n"
                              "; about the next section\r\n"
                              "[Misc]\r\n"
                              "junk line without equals\r\n"
                              "x=\xFF\xFE\x00raw\r\n"
                              "\r\n"
                              "[Font Params]\r\n"
                              "Name=Arial\r\n";
  EXPECT_EQ(get(), QByteArray(after, sizeof after - 1));
  EXPECT_EQ(ini.read_string("WINDOW", "other", ""), "keep me");
}

TEST_F(IniFile, NewFileAndFirstKeyCounts) {
  ini_file ini(path);
  ini.write_bool("A", "on", true);
  ini.write_bool("B", "off", false);
  EXPECT_EQ(get(), "[A]\non=1\n\n[B]\noff=0\n");
  // The file is replaced while ini stays open, and the reads below must see the new contents. Of
  // two equal keys the first counts, for reading and for rewriting, and a second [A] continues the
  // first.
  put("\xEF\xBB\xBF[A]\nk=first\nk=second\n[A]\nj=later\n");
  EXPECT_EQ(ini.read_string("a", "K", ""), "first");
  EXPECT_EQ(ini.read_string("A", "j", ""), "later");
  ini.write_string("A", "k", "new");
  EXPECT_EQ(get(), "\xEF\xBB\xBF[A]\nk=new\nk=second\n[A]\nj=later\n");
}

TEST_F(IniFile, EveryTextRoundTrips) {
  const QString texts[] = {" lead", "trail ", "  ", "\"quoted\"", "\"", "\"x", "x\"", "a \" b",
                           "\t", "= x =", "[S]", "; not a comment", "ünï ✓ 𝄞", ""};
  ini_file ini(path);
  for (const QString& t : texts) {
    // The same key is overwritten each time. Texts with blanks or quotes at their ends survive
    // only if the write protects them, since a reader drops outer blanks; the default tells a
    // stored empty text from a lost key.
    ini.write_string("S", "k", t);
    EXPECT_EQ(ini.read_string("S", "k", "default"), t) << t.toStdString() << " stored as " << get().toStdString();
  }
}

TEST_F(IniFile, LineBreaksCannotInjectKeys) {
  ini_file ini(path);
  ini.write_string("S", "text", "a\nb\r\nc\r");
  ini.write_string("S", "evil", "x\n[Window]\nState=2");
  // Each line break character becomes one space, so CR LF leaves two.
  EXPECT_EQ(ini.read_string("S", "text", ""), "a b  c ");
  EXPECT_EQ(ini.read_string("S", "evil", ""), "x [Window] State=2");
  EXPECT_EQ(ini.read_integer("Window", "State", 0), 0);
  // One line for the header and one for each key: nothing in the values started a line.
  EXPECT_EQ(get().count('\n'), 3);
}

TEST_F(IniFile, FailedWriteLeavesTheOldFile) {
  put("[S]\nk=old\n");
  // The directory stays writable, so replacing the file by a rename would still be possible; the
  // save has to respect the permissions of the file itself.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  ini_file ini(path);
  try {
    ini.write_string("S", "k", "new");
    FAIL() << "write to a read-only file succeeded";
  } catch (const error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.toStdString());
  }
  EXPECT_EQ(get(), "[S]\nk=old\n");
  EXPECT_EQ(entries(), QStringList{"t.ini"});

  // A directory that cannot take a file: here its place is held by a file.
  const QString blocked = dir.filePath("t.ini/inner.ini");
  ini_file nowhere(blocked);
  EXPECT_THROW(nowhere.write_integer("S", "k", 1), error);
  EXPECT_EQ(entries(), QStringList{"t.ini"});

  // A path that names a directory reads as if it had no keys, and refuses writes.
  ini_file a_directory(dir.path());
  EXPECT_EQ(a_directory.read_integer("S", "k", 5), 5);
  EXPECT_THROW(a_directory.write_integer("S", "k", 1), error);
}

TEST_F(IniFile, ReadOnlyDirectoryKeepsTheFileAndLeavesNoTemporary) {
  put("[S]\nk=old\n");
  {
    write_failure::unwritable_dir locked(dir.path());
    ini_file ini(path);
    EXPECT_THROW(ini.write_string("S", "k", "new"), error);
  }
  EXPECT_EQ(get(), "[S]\nk=old\n");
  EXPECT_EQ(entries(), QStringList{"t.ini"});
}

TEST_F(IniFile, ReplacingKeepsTheFilesPermissions) {
  put("[S]\nk=old\n");
  const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
  QFile::setPermissions(path, perms);
  ini_file(path).write_string("S", "k", "new");
  // The mask drops the 0x0700 bits, which Qt uses for the current user's rights, and leaves owner,
  // group and others to compare.
  EXPECT_EQ(QFile::permissions(path) & 0x7077, perms);
}

TEST_F(IniFile, WritesThroughALinkToTheFile) {
  put("[S]\nk=old\n");
  const QString link = dir.filePath("link.ini");
  ASSERT_TRUE(QFile::link(path, link));
  ini_file(link).write_string("S", "k", "new");
  // The link must remain a link: a save that renamed a new file over it would leave the target
  // with the old value.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(get(), "[S]\nk=new\n");
}

TEST_F(IniFile, OversizedFileIsReadInPartAndNeverRewritten) {
  QByteArray big = "[S]\nk=7\n";
  big += QByteArray(17 << 20, 'z');  // one line beyond the limit
  big += "\n[S]\nlate=1\n";
  put(big);
  ini_file ini(path);
  EXPECT_EQ(ini.read_integer("S", "k", 0), 7);
  EXPECT_EQ(ini.read_integer("S", "late", 0), 0);
  // Only part of the file was read, so writing that part back would lose the rest, the key "late"
  // included.
  EXPECT_THROW(ini.write_integer("S", "k", 8), error);
  EXPECT_EQ(QFile(path).size(), big.size());
  EXPECT_EQ(entries(), QStringList{"t.ini"});
}

TEST_F(IniFile, Utf16WithOrWithoutItsMarkIsReadAndSavedAsTheSameTextInUtf8) {
  const QString text = QStringLiteral("[Font Params]\r\nText=Grüße 𝄞\r\n; a comment\r\n");
  const auto utf16 = [&](bool big_endian) {
    QByteArray bytes = big_endian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Iterates over UTF-16 units, so a character outside the basic plane is written as its two
    // surrogates.
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      const char high = char(u >> 8), low = char(u & 0xFF);
      bytes += big_endian ? QByteArray(1, high) + low : QByteArray(1, low) + high;
    }
    return bytes;
  };
  for (const bool big_endian : {false, true})
    for (const bool marked : {true, false}) {
      // The mark is the first two bytes, so skipping them gives the same text unmarked, whose
      // encoding has to be told from the contents.
      put(utf16(big_endian).mid(marked ? 0 : 2));
      ini_file ini(path);
      EXPECT_EQ(ini.read_string("Font Params", "Text", "none"), QStringLiteral("Grüße 𝄞")) << big_endian << marked;
      ini.write_integer("Font Params", "Size", 20);
      // The saved file starts with the UTF-8 mark whether or not the original was marked, and
      // keeps its CR LF line ends.
      EXPECT_EQ(get(), "\xEF\xBB\xBF" + QStringLiteral("[Font Params]\r\nText=Grüße 𝄞\r\nSize=20\r\n; a comment\r\n").toUtf8())
          << big_endian << marked;
    }
  // Text that does not decode whole would not come back as it was: read as
  // far as it goes, never rewritten.
  const QByteArray broken[] = {utf16(false) + "\x3D", utf16(false) + QByteArray("\x00\xD8", 2) + "A\0"};
  for (const QByteArray& bytes : broken) {
    put(bytes);
    ini_file ini(path);
    EXPECT_EQ(ini.read_string("Font Params", "Text", "none"), QStringLiteral("Grüße 𝄞"));
    EXPECT_THROW(ini.write_integer("Font Params", "Size", 20), error);
    EXPECT_EQ(get(), bytes);
    EXPECT_EQ(entries(), QStringList{"t.ini"});
  }
}

TEST_F(IniFile, NamesThatAreNotUtf8AreTheirBytes) {
  // The byte E9 followed by a dot is not valid UTF-8, so the name cannot pass through a UTF-8
  // conversion unchanged.
  const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xE9.ini";
  ini_file ini(file_name_from_local(name));
  ini.write_integer("S", "k", 7);
  EXPECT_EQ(ini.read_integer("S", "k", 0), 7);
  // Looks the file up by its raw bytes, which shows that the write created exactly this name and
  // not one with a replacement character.
  EXPECT_EQ(access(name.constData(), R_OK), 0);
  EXPECT_EQ(unlink(name.constData()), 0);  // QTemporaryDir would not find it
}
