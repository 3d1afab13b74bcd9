// titlora-render --scale: every size times N, checked on a bar and a box
// whose pictures can be worked out by hand, on the text, and on the values
// it refuses.
#include <QPainter>

#include "cli_fixture.h"

using cli_fixture::colour_at;

namespace {

constexpr platform::bgr_color silver = 0xC0C0C0, white = 0xFFFFFF, red = 0x0000FF, blue = 0xFF0000,
                              gray = 0x808080;

struct colour_run {
  platform::bgr_color colour;
  int length;
  bool operator==(const colour_run&) const = default;
};

std::ostream& operator<<(std::ostream& os, const colour_run& r) {
  return os << std::hex << r.colour << std::dec << " x" << r.length;
}

// The runs of one colour along row y (or column x when vertical).
std::vector<colour_run> runs(const QImage& img, int at, bool vertical) {
  std::vector<colour_run> out;
  const int n = vertical ? img.height() : img.width();
  for (int i = 0; i < n; ++i) {
    const platform::bgr_color c = vertical ? colour_at(img, at, i) : colour_at(img, i, at);
    if (!out.empty() && out.back().colour == c) ++out.back().length;
    else out.push_back({c, 1});
  }
  return out;
}

class Scale : public cli_fixture::CliTest {
 protected:
  // Silver, with a black box over columns x0..x1-1 and rows y0..y1-1.
  void write_box(const QString& name, QSize size, QRect box) const {
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.fillRect(box, Qt::black);
    p.end();
    ASSERT_TRUE(img.save(path(name)));
  }
};

const QStringList bar_effect{"--set", "Fill Params/Background Colr Value=0xC0C0C0",
                             "--set", "Fill Params/Inside Colr Value=0xFFFFFF",
                             "--set", "Fill Params/Outside Colr Value=0x0000FF",
                             "--set", "Fill Params/Outside Width=2",
                             "--set", "Fill Params/Transition Width=0",
                             "--set", "Fill Params/Shadowing=1",
                             "--set", "Fill Params/Shadow X=3",
                             "--set", "Fill Params/Shadow Y=2",
                             "--set", "Fill Params/Shadow Colr Value=0x808080",
                             "--set", "Fill Params/Diffusion=0",
                             "--set", "Style Params/Stroke 1 Width=3",
                             "--set", "Style Params/Stroke 1 Colr Value=0xFF0000"};

}  // namespace

// A bar 6 wide and 24 high: across its middle a stroke of 3, the red rim of
// 2, white inside, and the shadow 3 to the right; down its middle the rim
// and stroke again and the shadow 2 below. At --scale N every run is N
// times as long and the picture N times the mask.
TEST_F(Scale, EveryWidthAndOffsetOfABarTimesN) {
  write_box("bar.png", {30, 40}, QRect(12, 8, 6, 24));
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    const QImage img = render(QStringList{"--mask", "bar.png", "--scale", QString::number(n)} + bar_effect);
    ASSERT_EQ(img.size(), QSize(30 * n, 40 * n));
    const std::vector<colour_run> across{{silver, 9 * n}, {blue, 3 * n}, {red, 2 * n}, {white, 2 * n}, {red, 2 * n},
                                  {blue, 3 * n},   {gray, 3 * n}, {silver, 6 * n}};
    EXPECT_EQ(runs(img, 20 * n, false), across);
    const std::vector<colour_run> down{{silver, 5 * n}, {blue, 3 * n}, {red, 2 * n}, {white, 20 * n}, {red, 2 * n},
                                {blue, 3 * n},   {gray, 2 * n}, {silver, 3 * n}};
    EXPECT_EQ(runs(img, 15 * n, true), down);
  }
}

// The classic picture of a box, a bitmap tiled inside it and its shadow, is
// drawn at --scale N with each of its pixels N x N: the tiles, where they
// start and the shadow's offset all scale.
TEST_F(Scale, ABoxWithATiledFillIsTheSamePictureNTimesFiner) {
  write_box("box.png", {37, 23}, QRect(5, 4, 21, 11));
  QImage tile(3, 2, QImage::Format_RGB32);
  for (int i = 0; i < 6; ++i) tile.setPixel(i % 3, i / 3, qRgb(40 * i, 255 - 30 * i, 90 + 20 * i));
  ASSERT_TRUE(tile.save(path("tile.bmp")));
  const QStringList effect{"--set", "Fill Params/Inside Plain Colr=0", "--set", "Fill Params/Inside Bitmap=tile.bmp",
                           "--set", "Fill Params/Outside Width=0",     "--set", "Fill Params/Shadowing=1",
                           "--set", "Fill Params/Shadow X=4",          "--set", "Fill Params/Shadow Y=3",
                           "--set", "Fill Params/Diffusion=0",         "--mask", "box.png"};
  const QImage one = render(effect, "one.png");
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    const QImage big = render(effect + QStringList{"--scale", QString::number(n)}, QStringLiteral("big.png"));
    ASSERT_EQ(big.size(), one.size() * n);
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x)
        ASSERT_EQ(colour_at(big, x, y), colour_at(one, x / n, y / n)) << x << "," << y;
  }
}

// The text keeps its place in a strip twice the size: the stroke beside the
// stem of an I is exactly twice as wide, the stem and where it starts twice
// theirs within the pixel that rounding may move an edge.
TEST_F(Scale, TextIsLaidOutOnceAndDrawnNTimesLarger) {
  const QStringList text{"--text", "I", "--set", "Font Params/Size=40", "--set", "Fill Params/Shadowing=0",
                         "--set", "Fill Params/Outside Width=0", "--set", "Style Params/Stroke 1 Width=3",
                         "--set", "Style Params/Stroke 1 Colr Value=0xFF0000"};
  const QImage one = render(text, "one.png"), two = render(text + QStringList{"--scale", "2"}, "two.png");
  ASSERT_EQ(two.size(), one.size() * 2);
  // Background, stroke, stem, stroke, background.
  const std::vector<colour_run> a = runs(one, one.height() / 2, false), b = runs(two, two.height() / 2, false);
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  for (int i : {1, 3}) {
    EXPECT_EQ(a[i], (colour_run{blue, 3}));
    EXPECT_EQ(b[i], (colour_run{blue, 6}));
  }
  EXPECT_NEAR(b[0].length, 2 * a[0].length, 1);
  EXPECT_NEAR(b[2].length, 2 * a[2].length, 1);
}

// --scale 1, given or not, is the same picture byte for byte, classic or
// styled.
TEST_F(Scale, OneIsTodaysPicture) {
  for (const QStringList& args : {QStringList{"--text", "Ab"},
                                  QStringList{"--text", "Ab", "--set", "Style Params/Smooth=1", "--set",
                                              "Style Params/Outer Glow Size=5", "--transparent"}}) {
    render(args, "plain.png");
    render(args + QStringList{"--scale", "1"}, "one.png");
    EXPECT_EQ(read_file("one.png"), read_file("plain.png")) << args.join(' ').toStdString();
  }
}

// Out of range or no whole number: exit 2 with the usage. A picture too
// large once scaled: exit 1, saying so. Nothing written either way.
TEST_F(Scale, RefusedValuesAndSizesWriteNothing) {
  for (const char* v : {"0", "9", "2.5", "two", ""}) {
    const cli_fixture::run_result r = run({"--scale", v, "-o", "out.png"});
    EXPECT_EQ(r.code, 2) << v;
    EXPECT_TRUE(r.err.contains(QStringLiteral("--scale wants a whole number from 1 to 8, not '%1'").arg(v)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("usage:"));
  }
  write_box("big.png", {5000, 100}, QRect(10, 10, 20, 20));
  const struct {
    QStringList args;
    const char* says;
  } too_large[] = {
      {{"--strip", "5000x100", "--scale", "7"}, "the strip at --scale 7 would be 35000 x 700 pixels"},
      {{"--mask", "big.png", "--scale", "8"}, "the mask big.png at --scale 8 would be 40000 x 800 pixels"},
  };
  for (const auto& c : too_large) {
    const cli_fixture::run_result r = run(c.args + QStringList{"-o", "out.png"});
    EXPECT_EQ(r.code, 1) << c.says;
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
  EXPECT_FALSE(exists("out.png"));
}
