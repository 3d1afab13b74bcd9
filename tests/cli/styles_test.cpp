// titlora-render with styles: the keys of [Style Params] through --set and
// --settings, masks with alpha and drawn finer than the output, and the
// classic picture kept whenever no style is on.
#include <cmath>

#include <QPainter>

#include "cli_fixture.h"

using cli_fixture::colour_at;

namespace {

class Styles : public cli_fixture::CliTest {
 protected:
  // A disc of radius r at a fractional centre, drawn k times larger, black
  // on silver or opaque on transparent.
  void write_disc(const QString& name, int size, double r, int k, bool alpha) const {
    QImage img(size * k, size * k, QImage::Format_ARGB32);
    img.fill(alpha ? qRgba(0, 0, 0, 0) : qRgb(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, alpha);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(QPointF((size / 2.0 + 0.3) * k, (size / 2.0 + 0.2) * k), r * k, r * k);
    p.end();
    ASSERT_TRUE(img.save(path(name)));
  }
  // How much of the picture is covered: the sum of opacities over 255.
  static double covered(const QImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += qAlpha(img.pixel(x, y)) / 255.0;
    return sum;
  }
};

const QStringList no_shadow{"--set", "Fill Params/Shadowing=0"};

}  // namespace

TEST_F(Styles, KeysTakeTheOtherSectionsRulesAndPrint) {
  write_file("styles.ini", "[Style Params]\nSmooth=1\nStroke 1 Width=250\nLight Angle=junk\nShadow Dx=-500\n");
  const cli_fixture::run_result r =
      run({"--settings", "styles.ini", "--set", "Style Params/Bevel Style=3", "--print-settings"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  for (const char* line : {"Smooth=1", "Stroke 1 Width=100", "Light Angle=120", "Shadow Dx=-100", "Bevel Style=3"})
    EXPECT_TRUE(r.out.split('\n').contains(line)) << line << "\n" << r.out.toStdString();
  const cli_fixture::run_result bad = run({"--set", "Style Params/Stroke Width=3", "--print-settings"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_TRUE(bad.err.contains("did you mean 'Style Params/Stroke 1 Width'")) << bad.err.toStdString();
}

// The layer styles' keys, the stops among them, come through --set and
// --settings and print; stops that do not parse stop the run with the stop
// at fault named.
TEST_F(Styles, LayerStyleKeysPrintAndBadGradientStopsAreNamed) {
  write_file("layers.ini", "[Style Params]\nSatin Size=8\nStroke 2 Position=7\nGradient Stops= 0:0xFF, 100:0 \n");
  const cli_fixture::run_result r =
      run({"--settings", "layers.ini", "--set", "Style Params/Shade Blend=4", "--print-settings"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  for (const char* line : {"Satin Size=8", "Stroke 2 Position=2", "Shade Blend=4", "Gradient Stops=0:0xFF, 100:0",
                           "Highlight Blend=2", "Inner Shadow Blend=1", "Gradient Scale=100"})
    EXPECT_TRUE(r.out.split('\n').contains(line)) << line << "\n" << r.out.toStdString();
  const cli_fixture::run_result bad =
      run({"--set", "Style Params/Gradient Stops=0:0,50:blue", "--text", "A", "-o", "out.png"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_TRUE(bad.err.contains("Gradient Stops: stop 2 ('50:blue'): the colour must be a number")) << bad.err.toStdString();
}

// Every key at its default renders the classic picture; switching one on
// changes it, and the strip grows by the stroke.
TEST_F(Styles, OnlyAStyleSwitchedOnLeavesTheClassicPass) {
  const QImage classic = render(QStringList{"--text", "Ab"} + no_shadow);
  EXPECT_EQ(render(QStringList{"--text", "Ab", "--set", "Style Params/Smooth=0", "--set", "Style Params/Bevel Size=5"} +
                   no_shadow),
            classic);
  const QImage stroked = render(QStringList{"--text", "Ab", "--set", "Style Params/Stroke 1 Width=6"} + no_shadow);
  EXPECT_NE(stroked, classic);
  // Room for six pixels more on every side, and the margin kept around them.
  EXPECT_GE(stroked.width(), classic.width() + 12);
  EXPECT_GE(stroked.height(), classic.height() + 12);
  const QRgb background = stroked.pixel(0, 0);
  for (int y = 0; y < stroked.height(); ++y)
    for (int x = 0; x < stroked.width(); ++x)
      if (stroked.pixel(x, y) != background)
        ASSERT_TRUE(x >= 4 && y >= 4 && x < stroked.width() - 4 && y < stroked.height() - 4) << x << "," << y;
}

// A mask with alpha gives its coverage from the alpha; drawn K times finer,
// the output is its size over K, rounded up, and the disc's area is kept.
TEST_F(Styles, MasksWithAlphaAndDrawnFinerKeepTheArea) {
  write_disc("disc.png", 121, 50, 1, true);
  write_disc("fine.png", 121, 50, 4, true);
  const QStringList plain_white{"--set", "Fill Params/Outside Width=0", "--set", "Fill Params/Inside Colr Value=0xFFFFFF",
                                "--set", "Style Params/Smooth=1", "--transparent"};
  const QImage one = render(QStringList{"--mask", "disc.png"} + plain_white + no_shadow);
  const QImage fine = render(QStringList{"--mask", "fine.png", "--mask-scale", "4"} + plain_white + no_shadow);
  ASSERT_EQ(one.size(), QSize(121, 121));
  ASSERT_EQ(fine.size(), QSize(121, 121));
  const double area = M_PI * 50 * 50;
  EXPECT_NEAR(covered(one), area, area * 0.01);
  EXPECT_NEAR(covered(fine), area, area * 0.005);
  write_disc("odd.png", 31, 10, 1, false);
  EXPECT_EQ(render({"--mask", "odd.png", "--mask-scale", "4"}).size(), QSize(8, 8));
  EXPECT_EQ(run({"--mask", "odd.png", "--mask-scale", "17", "-o", "x.png"}).code, 2);
}

// The same bytes from one run to the next.
TEST_F(Styles, TheSameBytesEveryRun) {
  const QStringList args{"--text", "Ab", "--set", "Style Params/Smooth=1", "--set", "Style Params/Stroke 1 Width=3",
                         "--set", "Style Params/Outer Glow Size=8", "--set", "Style Params/Shadow Blur=4",
                         "--set", "Style Params/Bevel Style=1"};
  render(args, "a.png");
  render(args, "b.png");
  EXPECT_EQ(read_file("a.png"), read_file("b.png"));
}
