// titlora-render with a title of several lines: --text with real line
// breaks, the same title through --set and a job's "text", the auto strip
// grown to the block, and the layout keys.
#include "cli_fixture.h"

namespace {

class Multiline : public cli_fixture::CliTest {};

// A monospaced "I" at 30 points: 24 pixels wide, lines 46 pixels apart.
const QStringList mono{"--set", "Font Params/Name=DejaVu Sans Mono", "--set", "Font Params/Size=30",
                       "--set", "Fill Params/Shadowing=0"};

}  // namespace

TEST_F(Multiline, LineBreaksInTextSetAndJobsGiveOnePicture) {
  const QImage two = render(QStringList{"--text", "II\nI"} + mono);
  ASSERT_FALSE(two.isNull());
  EXPECT_EQ(render(QStringList{"--set", "Font Params/Text=II\\nI"} + mono, "set.png"), two);
  EXPECT_EQ(render(QStringList{"--text", "II\r\nI"} + mono, "crlf.png"), two);  // one break

  write_file("jobs.jsonl", R"({"output": "job.png", "text": "II\nI", "set": {"Font Params/Name": "DejaVu Sans Mono",)"
                           R"( "Font Params/Size": 30, "Fill Params/Shadowing": 0}})"
                           "\n");
  const cli_fixture::run_result r = run({"--jobs", "jobs.jsonl"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_EQ(QImage(path("job.png")), two);

  // The auto strip grows by the second line: a line's height, 46 pixels.
  const QImage one = render(QStringList{"--text", "II"} + mono, "one.png");
  EXPECT_EQ(two.width(), one.width());
  EXPECT_EQ(two.height() - one.height(), 46);
  // Against the same title with a layout key off its default (a one-line
  // title aligned left: the same letters), whose styles reach as far: the
  // strip grows by the spacing after the first of two characters, and by
  // a second line's height at double spacing.
  const QStringList left = mono + QStringList{"--set", "Style Params/Align=0"};
  const QImage base = render(QStringList{"--text", "II"} + left, "base.png");
  const QImage spaced = render(QStringList{"--text", "II", "--set", "Style Params/Letter Spacing=30"} + left, "ls.png");
  EXPECT_EQ(spaced.size(), base.size() + QSize(30, 0));
  const QImage apart =
      render(QStringList{"--text", "II\nI", "--set", "Style Params/Line Spacing=200"} + left, "apart.png");
  EXPECT_EQ(apart.size(), base.size() + QSize(0, 92));
}

// A title too tall for the strip given is refused as a line too long is.
TEST_F(Multiline, ABlockTooTallForTheStripIsRefused) {
  const cli_fixture::run_result r = run(QStringList{"--text", "I\nI\nI", "--strip", "200x141", "-o", "tall.png"} + mono);
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.err.contains("does not fit the 200 x 141 strip")) << r.err.toStdString();
  EXPECT_FALSE(exists("tall.png"));
  EXPECT_FALSE(render(QStringList{"--text", "I\nI\nI", "--strip", "200x142"} + mono).isNull());
}
