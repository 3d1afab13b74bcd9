// titlora-render --jobs: one title a line, reported in order, each the same
// bytes as the same job run alone, and every way a jobs file is refused.
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_fixture.h"

namespace {

using cli_fixture::report;

class Jobs : public cli_fixture::CliTest {};

}  // namespace

// Every field means what its option means: the picture of a job is the one
// the same options give alone.
TEST_F(Jobs, EachJobIsTheSameBytesAsTheSameOptionsAlone) {
  QImage tile(5, 3, QImage::Format_RGB32);
  tile.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(tile.save(path("tile.bmp")));
  write_file("base.ini", "[Fill Params]\nOutside Width=2\nTransition Width=2\n");
  write_file("mask.png", QByteArray());
  QImage mask(40, 30, QImage::Format_RGB32);
  mask.fill(qRgb(0xC0, 0xC0, 0xC0));
  for (int y = 8; y < 22; ++y)
    for (int x = 6; x < 34; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(mask.save(path("mask.png")));
  // "alone" must end with the output's name, since the comparison below takes it from back().
  // "no-sync" and "threads" have no counterpart in the options alone, as they may not change a
  // byte. A setting may be a JSON number or a string: 30 and "0" both match the text given to
  // --set. Job d writes BMP data under a .png name, as "format" outranks the ending.
  const struct {
    const char* json;
    QStringList alone;
  } cases[] = {
      {R"({"output": "a.png", "text": "Hello"})", {"--text", "Hello", "-o", "a1.png"}},
      {R"({"output": "b.bmp", "text": "Wy", "settings": "base.ini", "set": {"Font Params/Size": 30, "Fill Params/Inside Plain Colr": "0", "Fill Params/Inside Bitmap": "tile.bmp"}})",
       {"--text", "Wy", "--settings", "base.ini", "--set", "Font Params/Size=30", "--set", "Fill Params/Inside Plain Colr=0",
        "--set", "Fill Params/Inside Bitmap=tile.bmp", "-o", "b1.bmp"}},
      {R"({"output": "c.png", "text": "Hi", "transparent": true, "strip": "200x60", "replay": true})",
       {"--text", "Hi", "--transparent", "--strip", "200x60", "--replay", "-o", "c1.png"}},
      {R"({"output": "d.png", "mask": "mask.png", "swatch": "20x20", "format": "bmp", "no-sync": true})",
       {"--mask", "mask.png", "--swatch", "20x20", "--format", "bmp", "-o", "d1.png"}},
      {R"({"output": "e.png", "mask": "mask.png", "mask-scale": 2, "scale": 3, "threads": 3})",
       {"--mask", "mask.png", "--mask-scale", "2", "--scale", "3", "-o", "e1.png"}},
      {R"({"output": "f.png", "text": "Glow", "set": {"Style Params/Smooth": 1, "Style Params/Outer Glow Size": 6}})",
       {"--text", "Glow", "--set", "Style Params/Smooth=1", "--set", "Style Params/Outer Glow Size=6", "-o", "f1.png"}},
  };
  QByteArray jobs;
  for (const auto& c : cases) jobs += QByteArray(c.json) + "\n\n";  // blank lines are no jobs
  write_file("jobs.txt", jobs);
  // With three jobs at a time a later one may finish first, yet the report is checked by index, in
  // the order of the file.
  const cli_fixture::run_result r = run({"--jobs", "jobs.txt", "-j", "3"});
  ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
  const QList<QJsonObject> lines = report(r.out);
  ASSERT_EQ(lines.size(), int(std::size(cases)));
  for (int i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["line"].toInt(), 2 * i + 1);
    EXPECT_TRUE(lines[i]["ok"].toBool());
    EXPECT_GE(lines[i]["ms"].toDouble(), 0.0);
    const QString output = lines[i]["output"].toString();
    ASSERT_EQ(run(cases[i].alone).code, 0) << cases[i].json;
    EXPECT_EQ(read_file(output), read_file(cases[i].alone.back())) << cases[i].json;
  }
}

// A job that cannot be rendered is reported and the others are written:
// exit 1. Lines and outputs that cannot be run at all: exit 2, nothing written.
TEST_F(Jobs, FailedJobsAndRefusedFiles) {
  // One good job and six that fail, each for its own reason: a misspelt field, an unknown setting,
  // no output, a string for a boolean, a missing mask and a scale out of range.
  write_file("jobs.txt",
             "{\"output\": \"ok.png\", \"text\": \"x\"}\n"
             "{\"output\": \"bad.png\", \"sett\": {}}\n"
             "{\"output\": \"bad2.png\", \"set\": {\"Fill Params/Nope\": 1}}\n"
             "{\"text\": \"no output\"}\n"
             "{\"output\": \"bad3.png\", \"transparent\": \"yes\"}\n"
             "{\"output\": \"bad4.png\", \"mask\": \"missing.png\"}\n"
             "{\"output\": \"bad5.png\", \"scale\": 9}\n");
  const cli_fixture::run_result r = run({"--jobs", "jobs.txt"});
  EXPECT_EQ(r.code, 1);
  const QList<QJsonObject> lines = report(r.out);
  // Failed jobs keep their place in the report, and the checks below rely on it. This stops the
  // test before it would index past a shorter list.
  ASSERT_EQ(lines.size(), 7) << r.out.toStdString();
  EXPECT_TRUE(lines[0]["ok"].toBool());
  const char* says[] = {"did you mean \"set\"", "no setting 'Fill Params/Nope'", "no \"output\"",
                        "\"transparent\" wants true or false", "cannot read mask missing.png",
                        "--scale wants a whole number from 1 to 8, not '9'"};
  for (int i = 1; i < 7; ++i) {
    EXPECT_FALSE(lines[i]["ok"].toBool());
    EXPECT_TRUE(lines[i]["error"].toString().contains(says[i - 1])) << lines[i]["error"].toString().toStdString();
  }
  // None of the failed jobs may leave a file, not even an empty or partial one.
  EXPECT_EQ(files(), (QStringList{"jobs.txt", "ok.png"}));

  // The first text is valid JSON of the wrong kind. The second breaks off inside a string, so a
  // parser's reason is expected after the colon. In the third, a.png and ./a.png are spelled
  // differently but reach one file.
  const struct {
    QByteArray jobs;
    const char* says;
  } refused[] = {
      {"{\"output\": \"a.png\"}\n[1, 2]\n", "jobs.txt line 2 is not a JSON object"},
      {"{\"output\": \"a.png\"}\n{\"output\": \"a.png\n", "jobs.txt line 2 is not a JSON object: "},
      {"{\"output\": \"a.png\"}\n{\"output\": \"b.png\"}\n{\"output\": \"./a.png\"}\n", "lines 1 and 3 both write ./a.png"},
  };
  for (const auto& c : refused) {
    write_file("jobs.txt", c.jobs);
    const cli_fixture::run_result bad = run({"--jobs", "jobs.txt"});
    EXPECT_EQ(bad.code, 2) << c.says;
    EXPECT_TRUE(bad.err.contains(c.says)) << bad.err.toStdString();
    EXPECT_FALSE(bad.err.contains("usage:"));
    EXPECT_EQ(files(), (QStringList{"jobs.txt", "ok.png"})) << c.says;
  }
  EXPECT_EQ(run({"--jobs", "jobs.txt", "-o", "x.png"}).code, 2);
  EXPECT_EQ(run({"--jobs", "jobs.txt", "-j", "0"}).code, 2);
}
