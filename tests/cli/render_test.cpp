// titlora-render as a user runs it: what each option renders, and every way
// it can fail without writing anything.
#include <QRegularExpression>
#include <QSet>

#include "cli/headless.h"
#include "cli_fixture.h"
#include "platform/canvas.h"
#include "settings/settings_file.h"

using cli_fixture::colour_at;
using cli_fixture::run_result;
using platform::bgr_color;

namespace {

constexpr bgr_color silver = platform::colors::silver;

// The picture the engine makes in this process (a widgets application) for
// the same command line: the command must make the same one.
// Paths in args must be absolute: this process runs elsewhere.
QImage in_process(const QStringList& args) {
  const cli::render_options o = cli::parse_options(args + QStringList{"-o", "unused.png"});
  settings::settings_values h;
  cli::load_effective_settings(o, h);
  return cli::render_title(o, h);
}

int count_of(const QImage& img, bgr_color c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += colour_at(img, x, y) == c;
  return n;
}

// An 'F', red on blue, 7 x 9: asymmetric, so swapped axes or channels show.
QImage letter_f() {
  QImage img(7, 9, QImage::Format_RGB32);
  img.fill(QColor(0, 0, 255));
  for (int y = 1; y < 8; ++y) img.setPixel(1, y, qRgb(255, 0, 0));
  for (int x = 1; x < 6; ++x) img.setPixel(x, 1, qRgb(255, 0, 0));
  for (int x = 1; x < 4; ++x) img.setPixel(x, 4, qRgb(255, 0, 0));
  return img;
}

class Render : public cli_fixture::CliTest {
 protected:
  // A mask: silver with a filled rectangle of black text.
  void write_mask(const QString& name, int w, int h, QRect text) const {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = text.left(); x <= text.right(); ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(img.save(path(name)));
  }
};

}  // namespace

TEST_F(Render, TheDefaultTitleInAStripJustLargeEnough) {
  const QImage img = render({});
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img, in_process({}).convertToFormat(img.format()));
  // Red rim, yellow inside, grey shadow on silver.
  EXPECT_GT(count_of(img, platform::colors::red), 100);
  EXPECT_GT(count_of(img, platform::colors::yellow), 100);
  EXPECT_GT(count_of(img, platform::colors::gray), 100);
  // At least 4 pixels of background all round, 8 (4 + the shadow) on the
  // right and at the bottom.
  int left = img.width(), top = img.height(), right = -1, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (colour_at(img, x, y) != silver) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
  EXPECT_GE(left, 4);
  EXPECT_GE(top, 4);
  EXPECT_LE(right, img.width() - 5);
  EXPECT_LE(bottom, img.height() - 5);
  EXPECT_LT(img.width(), 300);
  EXPECT_LT(img.height(), 120);
}

// Italic overhangs and descenders reach beyond the text's advance and its
// cell: the auto strip keeps their ink whole, 4 pixels from every edge.
TEST_F(Render, TheAutoStripHoldsTheInk) {
  for (const char* face : {"DejaVu Serif", "Liberation Sans"}) {
    const QStringList args{"--text", "fjord Jiff", "--set", QStringLiteral("Font Params/Name=%1").arg(face),
                           "--set", "Font Params/Size=72", "--set", "Font Params/Italic=1",
                           "--set", "Fill Params/Shadowing=0"};
    const QImage img = render(args);
    ASSERT_FALSE(img.isNull()) << face;
    int left = img.width(), top = img.height(), right = -1, bottom = -1, ink = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (colour_at(img, x, y) != silver) {
          ++ink;
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    EXPECT_GE(left, 4) << face;
    EXPECT_GE(top, 4) << face;
    EXPECT_LE(right, img.width() - 5) << face;
    EXPECT_LE(bottom, img.height() - 5) << face;
    // The same ink as in a strip with room to spare.
    const QImage roomy = render(args + QStringList{"--strip", QStringLiteral("%1x%2").arg(img.width() + 200).arg(img.height() + 100)});
    int roomy_ink = 0;
    for (int y = 0; y < roomy.height(); ++y)
      for (int x = 0; x < roomy.width(); ++x) roomy_ink += colour_at(roomy, x, y) != silver;
    EXPECT_EQ(ink, roomy_ink) << face;
  }
}

TEST_F(Render, BmpIs24BitWithThePixelsOfThePng) {
  const QImage png = render({"--text", "Ab"});
  const QImage bmp = render({"--text", "Ab"}, "out.bmp");
  const QByteArray bytes = read_file("out.bmp");
  ASSERT_GT(bytes.size(), 54);
  EXPECT_EQ(bytes.left(2), "BM");
  EXPECT_EQ(quint8(bytes[28]) | quint8(bytes[29]) << 8, 24);  // bits per pixel
  EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));
}

TEST_F(Render, StripSizeIsTheOutputsAndTheTextIsCentred) {
  const QImage img = render({"--strip", "301x90", "--set", "Fill Params/Shadowing=0"});
  EXPECT_EQ(img.size(), QSize(301, 90));
  EXPECT_EQ(img, in_process({"--strip", "301x90", "--set", "Fill Params/Shadowing=0"}).convertToFormat(img.format()));
  int left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (colour_at(img, x, y) != silver) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(left, img.width() - 1 - right, 6);
}

TEST_F(Render, SetAndTextApplyOverTheSettingsFileInOrder) {
  write_file("base.ini", "[Fill Params]\nOutside Width=2\nTransition Width=2\n[Font Params]\nText=Old\nSize=20\n");
  write_file("merged.ini", "[Fill Params]\nOutside Width=5\nTransition Width=2\n[font params]\nText=New\nSize=20\n");
  const QImage over = render({"--settings", "base.ini", "--text", "Mid", "--set", "Fill Params/Outside Width=5",
                              "--set", "Font Params/Text=New"});
  const QImage merged = render({"--settings", "merged.ini"}, "merged.png");
  EXPECT_EQ(over, merged);
  EXPECT_NE(over, render({"--settings", "base.ini"}, "base.png"));
  // The settings file itself is never written.
  EXPECT_EQ(read_file("base.ini"), "[Fill Params]\nOutside Width=2\nTransition Width=2\n[Font Params]\nText=Old\nSize=20\n");
}

// An opaque mask: exactly silver is background, everything else text.
TEST_F(Render, OpaqueMaskPixelsExactlySilverAreBackground) {
  QImage mask(23, 17, QImage::Format_ARGB32);
  mask.fill(qRgb(0xC0, 0xC0, 0xC0));
  for (int y = 5; y < 12; ++y)
    for (int x = 5; x < 15; ++x) mask.setPixel(x, y, qRgba(10, 200, 30, 255));
  mask.setPixel(9, 8, qRgb(0xC0, 0xC0, 0xC0));   // a silver hole: background
  mask.setPixel(18, 8, qRgb(0xC0, 0xC0, 0xC1));  // one unit off silver: text
  ASSERT_TRUE(mask.save(path("mask.png")));
  const QStringList args{"--mask", path("mask.png"), "--set", "Fill Params/Shadowing=0"};
  const QImage img = render(args);
  ASSERT_EQ(img.size(), QSize(23, 17));
  EXPECT_EQ(img, in_process(args).convertToFormat(img.format()));
  EXPECT_EQ(colour_at(img, 9, 8), silver);
  EXPECT_EQ(colour_at(img, 10, 8), platform::colors::red);  // next to the hole: the outside rim
  EXPECT_EQ(colour_at(img, 18, 8), platform::colors::red);
  EXPECT_EQ(colour_at(img, 2, 2), silver);
}

// A mask with transparent pixels: its alpha tells text (at least half
// opaque) from background, whatever the colours.
TEST_F(Render, MaskWithTransparencyIsReadByItsAlpha) {
  QImage mask(23, 17, QImage::Format_ARGB32);
  mask.fill(qRgba(0, 0, 0, 0));  // transparent black: background
  for (int y = 5; y < 12; ++y)
    for (int x = 5; x < 15; ++x) mask.setPixel(x, y, qRgba(0xC0, 0xC0, 0xC0, 0xFF));  // opaque silver: text
  mask.setPixel(9, 8, qRgba(10, 200, 30, 0x7F));   // less than half opaque: background
  mask.setPixel(18, 8, qRgba(10, 200, 30, 0x80));  // half opaque: text
  ASSERT_TRUE(mask.save(path("mask.png")));
  const QStringList args{"--mask", path("mask.png"), "--set", "Fill Params/Shadowing=0"};
  const QImage img = render(args);
  EXPECT_EQ(img, in_process(args).convertToFormat(img.format()));
  EXPECT_EQ(colour_at(img, 9, 8), silver);
  EXPECT_EQ(colour_at(img, 10, 8), platform::colors::red);
  EXPECT_EQ(colour_at(img, 7, 7), platform::colors::yellow);  // the inside of the block
  EXPECT_EQ(colour_at(img, 18, 8), platform::colors::red);
  EXPECT_EQ(colour_at(img, 2, 2), silver);
}

// Outside 0, transition 0: every text pixel takes the inside swatch, which
// tiles an 'F' and is sampled at a period of the tile size, clamped to the
// swatch less two, anchored at (4, 4).
TEST_F(Render, SwatchSizeLimitsTheTilePeriod) {
  ASSERT_TRUE(letter_f().save(path("f.bmp")));
  write_mask("mask.png", 40, 30, QRect(4, 4, 32, 22));
  const QImage f = letter_f();
  for (const auto& [swatch, period] : {std::pair{QString("59x44"), QSize(7, 9)}, std::pair{QString("8x6"), QSize(6, 4)}}) {
    const QImage img = render({"--mask", "mask.png", "--swatch", swatch, "--set", "Fill Params/Inside Plain Colr=0",
                               "--set", "Fill Params/Inside Bitmap=f.bmp", "--set", "Fill Params/Outside Width=0",
                               "--set", "Fill Params/Shadowing=0"});
    int wrong = 0;
    for (int y = 4; y < 26; ++y)
      for (int x = 4; x < 36; ++x)
        wrong += colour_at(img, x, y) != platform::from_raw(f.pixel((x - 4) % period.width(), (y - 4) % period.height()));
    EXPECT_EQ(wrong, 0) << "swatch " << swatch.toStdString();
  }
}

TEST_F(Render, ReplayGivesTheFullPassPicture) {
  const QImage full = render({});
  EXPECT_EQ(render({"--replay"}, "replay.png"), full);
  // Text in the last column breaks the depth cache: the second render is a
  // full pass again, and the same picture.
  write_mask("edge.png", 40, 30, QRect(20, 6, 20, 18));
  const QImage edge = render({"--mask", "edge.png"}, "edge_full.png");
  EXPECT_EQ(render({"--mask", "edge.png", "--replay"}, "edge_replay.png"), edge);
}

// The replay anchors the tile pattern at the text bounds less one, where
// the full pass anchors it at (4, 4).
TEST_F(Render, ReplayShiftsABitmapFillByTheTextBounds) {
  ASSERT_TRUE(letter_f().save(path("f.bmp")));
  write_mask("mask.png", 40, 30, QRect(9, 7, 20, 15));
  const QStringList fill{"--mask", "mask.png", "--set", "Fill Params/Inside Plain Colr=0", "--set",
                         "Fill Params/Inside Bitmap=f.bmp", "--set", "Fill Params/Outside Width=0",
                         "--set", "Fill Params/Shadowing=0"};
  const QImage img = render(fill + QStringList{"--replay"});
  const QImage f = letter_f();
  int wrong = 0;
  for (int y = 7; y < 22; ++y)
    for (int x = 9; x < 29; ++x) wrong += colour_at(img, x, y) != platform::from_raw(f.pixel((x - 8) % 7, (y - 6) % 9));
  EXPECT_EQ(wrong, 0);
}

TEST_F(Render, TransparentCompositesToTheOpaquePicture) {
  // Diffusion 12 of 12 at max_edge_width 5: the shadow fades in over 4
  // depths, steps 1 to 5 of the ramp.
  const QStringList args{"--set", "Fill Params/Diffusion=12", "--set", "Fill Params/Max Edge Width=5",
                         "--set", "Fill Params/Background Colr Value=0x204060", "--set",
                         "Fill Params/Shadow Colr Value=0xF0E0D0", "--set", "Font Params/Size=60",
                         "--set", "Font Params/Bold=1", "--text", "Hi"};
  const QImage opaque = render(args);
  const QImage clear = render(args + QStringList{"--transparent"}, "clear.png");
  ASSERT_TRUE(clear.hasAlphaChannel());
  ASSERT_EQ(clear.size(), opaque.size());
  const QImage a = clear.convertToFormat(QImage::Format_ARGB32);
  const QRgb background = qRgb(0x60, 0x40, 0x20), shadow = qRgb(0xD0, 0xE0, 0xF0);
  int worst = 0, transparent = 0, opaque_text = 0;
  QSet<int> shadow_alphas;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), want = opaque.pixel(x, y);
      const int al = qAlpha(p);
      for (int shift : {0, 8, 16}) {
        const auto ch = [shift](QRgb c) { return int(c >> shift & 0xFF); };
        const double over = (ch(p) * al + ch(background) * (255 - al)) / 255.0;
        worst = std::max(worst, int(std::abs(std::lround(over) - ch(want))));
      }
      if (al == 0) ++transparent;
      else if (al == 255 && (p & 0xFFFFFF) != (shadow & 0xFFFFFF)) ++opaque_text;
      else if ((p & 0xFFFFFF) == (shadow & 0xFFFFFF)) shadow_alphas.insert(al);
    }
  EXPECT_LE(worst, 1);
  EXPECT_GT(transparent, a.width() * a.height() / 3);
  EXPECT_GT(opaque_text, 100);
  // round(255 * (step - 1) / 4) for steps 2 to 5; step 1 is transparent.
  EXPECT_EQ(shadow_alphas, QSet<int>({64, 128, 191, 255}));
  EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
}

TEST_F(Render, PrintSettingsShowsTheValuesAsStartUpLeavesThem) {
  const struct {
    const char* file;
    std::vector<const char*> lines;
  } cases[] = {
      {"", {"Max Edge Width=13", "Transition Width=0", "Outside Width=1", "Text=Titlora!", "Inside Bitmap Width=10"}},
      {"[Fill Params]\nInside Colr Value=0x00FF00\nOutside Colr Value=$FF00\nShadow Colr Value=0x\n",
       {"Inside Colr Value=65280", "Outside Colr Value=65280", "Shadow Colr Value=8421504"}},
      {"[Fill Params]\nShadow X=12a\nShadow Y= 7\nDiffusion=-3\nShadowing=2\n",
       {"Shadow X=4", "Shadow Y=7", "Diffusion=0", "Shadowing=1"}},
      {"[Fill Params]\nShadow X=50\nMax Edge Width=40\n", {"Shadow X=20", "Max Edge Width=33"}},
      {"[Fill Params]\nMax Edge Width=2\n", {"Max Edge Width=5"}},
      {"[Fill Params]\nTransition Width=20\nOutside Width=1\nMax Edge Width=13\n",
       {"Transition Width=11", "Outside Width=1"}},
      // Read in table order: Max Edge Width 7 first, then Transition 20,
      // then Outside 1, whose change lowers Transition to 7 - 1 - 1.
      {"[Fill Params]\nTransition Width=20\nOutside Width=1\nMax Edge Width=7\n",
       {"Max Edge Width=7", "Transition Width=5", "Outside Width=1"}},
      // Lowering the bars' maxima after the load brings Outside down to 12.
      {"[Fill Params]\nOutside Width=40\n", {"Transition Width=0", "Outside Width=12"}},
      // Tile sizes as read; an empty name leaves the layout's.
      {"[Fill Params]\nInside Bitmap Width=-4\n[Font Params]\nName=\nSize=0x10\n",
       {"Inside Bitmap Width=-4", "Name=MS Sans Serif", "Size=16"}},
      // A title of two lines printed as stored; the layout keys clamped.
      {"[Font Params]\nText=One\\nTwo\n[Style Params]\nAlign=7\nLetter Spacing=-99\n",
       {"Text=One\\nTwo", "Align=2", "Letter Spacing=-20"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString name = QStringLiteral("s%1.ini").arg(n++);
    write_file(name, c.file);
    const run_result r = run({"--settings", name, "--print-settings"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList out = r.out.split('\n');
    // Every key of the file, once.
    EXPECT_EQ(out.filter(QRegularExpression("^[^\\[].*=")).size(), settings::setting_keys().size()) << r.out.toStdString();
    for (const char* line : c.lines) EXPECT_TRUE(out.contains(line)) << c.file << " -> " << line << "\n" << r.out.toStdString();
  }
  // The same text that a fresh save would write.
  settings::settings_values h;
  cli::load_effective_settings({}, h);
  EXPECT_EQ(run({"--print-settings"}).out, settings::settings_text(h));
  EXPECT_TRUE(files().filter(".png").isEmpty());
}

TEST_F(Render, FailuresExitWith1NameTheFileAndWriteNothing) {
  write_file("out.png", "old picture");
  write_file("corrupt.png", "\x89PNG\r\n\x1a\n this is not a picture");
  write_file("corrupt.bmp", "BM not a bitmap either");
  QDir(dir_.path()).mkdir("folder.ini");
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"--mask", "missing.png"}, "cannot read mask missing.png: no such file"},
      {{"--mask", "corrupt.png"}, "cannot read mask corrupt.png: "},
      {{"--settings", "missing.ini"}, "cannot read settings file missing.ini: no such file"},
      {{"--settings", "folder.ini"}, "cannot read settings file folder.ini: it is a directory"},
      {{"--set", "Fill Params/Inside Plain Colr=0", "--set", "Fill Params/Inside Bitmap=Nowhere.bmp"},
       "cannot read inside fill bitmap Nowhere.bmp: no such file"},
      {{"--set", "Fill Params/Outside Plain Colr=0", "--set", "Fill Params/Outside Bitmap=corrupt.bmp"},
       "cannot read outside fill bitmap corrupt.bmp: "},
      {{"--strip", "60x20"}, "The text does not fit the 60 x 20 strip: give a larger --strip, or a smaller size with --set"},
      {{"--text", QString(1000, 'W'), "--set", "Font Params/Size=3000"}, "the strip would be"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args + QStringList{"-o", "out.png"});
    EXPECT_EQ(r.code, 1) << c.says;
    EXPECT_TRUE(r.err.contains(c.says)) << c.says << "\n" << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("usage:")) << r.err.toStdString();
    EXPECT_EQ(read_file("out.png"), "old picture") << c.says;
  }
  EXPECT_EQ(files().size(), 3) << files().join(' ').toStdString();  // no temporary file left behind
}

TEST_F(Render, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
  QDir(dir_.path()).mkdir("taken.png");
  for (const QString& out : {QString("no/such/dir/out.png"), QString("taken.png")}) {
    const run_result r = run({"--text", "x", "-o", out});
    EXPECT_EQ(r.code, 1) << out.toStdString();
    EXPECT_TRUE(r.err.contains("cannot write " + out + ": ")) << r.err.toStdString();
  }
  EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
  EXPECT_TRUE(QFileInfo(path("taken.png")).isDir());
}

// For pipelines: the picture on standard output, its kind by --format, the
// same bytes on any number of threads and with or without the sync.
TEST_F(Render, StandardOutputFormatsThreadsAndNoSyncGiveTheSamePicture) {
  const QStringList title{"--text", "Pipes", "--set", "Fill Params/Diffusion=6"};
  render(title + QStringList{"--threads", "1"}, "one.png");
  for (const char* threads : {"2", "7", "64"}) {
    render(title + QStringList{"--threads", threads, "--no-sync"}, "many.png");
    EXPECT_EQ(read_file("many.png"), read_file("one.png")) << threads;
  }
  QList<QByteArray> piped{"-o", "-"};
  for (const QString& a : title) piped << a.toUtf8();
  ASSERT_EQ(cli_fixture::run_bytes(dir_.path(), cli_fixture::program(), piped), 0);
  EXPECT_EQ(read_file("stdout.txt"), read_file("one.png"));
  ASSERT_EQ(cli_fixture::run_bytes(dir_.path(), cli_fixture::program(), piped + QList<QByteArray>{"--format", "bmp"}), 0);
  EXPECT_EQ(read_file("stdout.txt").left(2), "BM");
  render(title + QStringList{"--format", "bmp"}, "named.png");
  EXPECT_EQ(read_file("named.png").left(2), "BM");
  EXPECT_EQ(run(title + QStringList{"--format", "jpg", "-o", "x.png"}).code, 2);
  EXPECT_EQ(run(title + QStringList{"--threads", "0", "-o", "x.png"}).code, 2);
}
