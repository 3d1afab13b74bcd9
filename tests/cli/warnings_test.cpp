// titlora-render tells what it did not take as given: values a key does not
// take, texts cut at 1023 characters; and its messages stay its own (no raw
// decoder lines, one wording for a file it cannot read).
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include "cli_fixture.h"

namespace {

using cli_fixture::run_result;
using Warnings = cli_fixture::CliTest;

// Small enough that 1023 letters fit a strip.
const QStringList tiny{"--set", "Font Params/Size=4"};

}  // namespace

// The settings file keeps its quiet rules; the command line and a job's
// "set" say what was used instead, naming the key and both values.
TEST_F(Warnings, ValuesAKeyDoesNotTakeAreWarnedOfNamingTheKeyAndBothValues) {
  const struct {
    const char* line;
    const char* says;  // empty: taken as given
  } cases[] = {
      {"Font Params/Size=abc", "Font Params/Size is 36, not the 'abc' given: that is no whole number"},
      {"Font Params/Size=5=7", "Font Params/Size is 36, not the '5=7' given: that is no whole number"},
      {"font params/size=2.5", "Font Params/Size is 36, not the '2.5' given: that is no whole number"},
      {"Style Params/Stroke 1 Width=1000",
       "Style Params/Stroke 1 Width is 100, not the '1000' given: that is beyond what it takes"},
      {"Fill Params/Shadow X=50", "Fill Params/Shadow X is 20, not the '50' given: that is beyond what it takes"},
      {"Fill Params/Shadowing=2", ""},
      {"Fill Params/Inside Colr Value=0x00FF00", ""},
      {"Font Params/Size=$14", ""},
      {"Font Params/Size= 12 ", "Font Params/Size is 36, not the ' 12 ' given: that is no whole number"},
  };
  for (const auto& c : cases) {
    const run_result r = run({"--set", c.line, "-o", "out.png"});
    EXPECT_EQ(r.code, 0) << c.line << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), *c.says ? std::string("titlora-render: warning: ") + c.says + "\n" : "") << c.line;
    const QString line = QString::fromUtf8(c.line);
    const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
    const QByteArray jobs = QJsonDocument(QJsonObject{{"output", "j.png"}, {"set", QJsonObject{{key, value}}}}).toJson(QJsonDocument::Compact) + '\n';
    write_file("jobs.txt", jobs);
    const run_result j = run({"--jobs", "jobs.txt"});
    EXPECT_EQ(j.code, 0) << c.line;
    const QJsonObject report = QJsonDocument::fromJson(j.out.toUtf8()).object();
    EXPECT_TRUE(report["ok"].toBool()) << j.out.toStdString();
    EXPECT_EQ(report["warning"].toString().toStdString(), c.says) << c.line;
    EXPECT_EQ(j.err.toStdString(), *c.says ? std::string("titlora-render: line 1: warning: ") + c.says + "\n" : "");
  }
  // Only the last line of a key counts.
  EXPECT_EQ(run({"--set", "Font Params/Size=abc", "--set", "Font Params/Size=20", "-o", "out.png"}).err, QString());
  // The settings file's own values are read by its rules, without a word.
  write_file("bad.ini", "[Font Params]\nSize=abc\n[Style Params]\nStroke 1 Width=1000\n");
  const run_result quiet = run({"--settings", "bad.ini", "-o", "out.png"});
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, QString());
}

TEST_F(Warnings, ATextLongerThan1023CharactersIsWarnedOfAndCut) {
  const QString text(1500, u'i');
  const char* says = "Font Params/Text is 1500 characters long; only its first 1023 are used (a line break counts as 2): "
                     "shorten it";
  const run_result r = run(tiny + QStringList{"--text", text, "-o", "long.png"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.err.toStdString(), std::string("titlora-render: warning: ") + says + "\n");
  // The picture is the text's first 1023 characters.
  EXPECT_EQ(run(tiny + QStringList{"--text", text.left(1023), "-o", "cut.png"}).err, QString());
  EXPECT_EQ(read_file("long.png"), read_file("cut.png"));
  write_file("jobs.txt", QJsonDocument(QJsonObject{{"output", "j.png"}, {"text", text}, {"set", QJsonObject{{"Font Params/Size", 4}}}})
                             .toJson(QJsonDocument::Compact));
  const run_result j = run({"--jobs", "jobs.txt"});
  EXPECT_EQ(QJsonDocument::fromJson(j.out.toUtf8()).object()["warning"].toString().toStdString(), says) << j.err.toStdString();
  EXPECT_EQ(run(tiny + QStringList{"--text", text.left(1023), "-o", "ok.png"}).err, QString());
}

namespace {

QByteArray png_chunk(const QByteArray& type, const QByteArray& data) {
  QByteArray out;
  for (const int shift : {24, 16, 8, 0}) out += char((data.size() >> shift) & 0xFF);
  out += type + data;
  const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4),
                          reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
  for (const int shift : {24, 16, 8, 0}) out += char((crc >> shift) & 0xFF);
  return out;
}

// A 20 x 10 RGB picture with a header of the colour type given and the
// pixel data given, every chunk whole.
QByteArray png_of(char colour_type, const QByteArray& idat) {
  const QByteArray header("\0\0\0\x14\0\0\0\x0a\x08", 9);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header + colour_type + QByteArray(3, '\0')) +
         png_chunk("IDAT", idat) + png_chunk("IEND", {});
}

QByteArray deflated(const QByteArray& raw) {
  QByteArray out(int(compressBound(uLong(raw.size()))), '\0');
  uLongf size = uLongf(out.size());
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
  out.truncate(int(size));
  return out;
}

}  // namespace

// The decoder's own "libpng error:" lines would stand beside the message.
TEST_F(Warnings, ADamagedPngIsOneMessageInTheProgramsWords) {
  QByteArray rows;
  for (int y = 0; y < 10; ++y) rows += '\0' + QByteArray(60, '\x10');
  write_file("good.png", png_of('\x02', deflated(rows)));
  write_file("inflate.png", png_of('\x02', "\x78\x9c" + QByteArray(50, '\xff')));
  write_file("short.png", png_of('\x02', deflated(rows.left(100))));
  write_file("colour.png", png_of('\x07', deflated(rows)));
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"inflate.png", "the picture's data is damaged: IDAT: invalid block type"},
      {"short.png", "the picture's data is damaged: Not enough image data"},
      {"colour.png", "the picture's data is damaged: Invalid IHDR data"},
  };
  for (const auto& c : cases) {
    const QString file = QString::fromUtf8(c.file);
    run_result r = run({"--mask", file, "-o", "out.png"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.toStdString(), "titlora-render: cannot read mask " + file.toStdString() + ": " + c.reason + "\n");
    r = run({"--set", "Fill Params/Inside Plain Colr=0", "--set", "Fill Params/Inside Bitmap=" + file, "-o", "out.png"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.toStdString(),
              "titlora-render: cannot read inside fill bitmap " + file.toStdString() + ": " + c.reason + "\n");
    EXPECT_FALSE(exists("out.png"));
  }
  EXPECT_EQ(run({"--mask", "good.png", "-o", "out.png"}).code, 0);
}

// Standard output is a pipe here: /dev/stdout names it, and no file.
TEST_F(Warnings, DevStdoutOnAPipeIsNoRegularFile) {
  const run_result r = run({"--format", "png", "-o", "/dev/stdout"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "titlora-render: cannot write /dev/stdout: it is not a regular file\n");
}

TEST_F(Warnings, ASettingsFileInUtf16WithoutItsMarkIsRead) {
  QByteArray utf16;
  for (const char c : QByteArray("[Font Params]\r\nText=Wide\r\nSize=12\r\n")) utf16 += QByteArray(1, c) + '\0';
  write_file("utf16.ini", utf16);
  const run_result r = run({"--settings", "utf16.ini", "--print-settings"});
  EXPECT_TRUE(r.out.contains("\nText=Wide\n")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("\nSize=12\n")) << r.out.toStdString();
}
