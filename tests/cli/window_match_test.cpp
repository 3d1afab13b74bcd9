// The same settings and the same strip give the same picture in the window
// and from titlora-render, styles included.
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/window_fixture.h"
#include "cli_fixture.h"
#include "platform/controls.h"
#include "platform/paint_box.h"
#include "settings/presets.h"
#include "test_files.h"

namespace {

class window_match : public window_test {
 protected:
  QImage render_headless(QStringList extra) {
    const platform::canvas& strip = source_strip()->surface();
    const QSize swatch = child<platform::paint_box>("inside_swatch")->size();
    const QStringList args = QStringList{"--settings", "titlora.ini", "--strip",
                                         QStringLiteral("%1x%2").arg(strip.width()).arg(strip.height()), "--swatch",
                                         QStringLiteral("%1x%2").arg(swatch.width()).arg(swatch.height()), "-o",
                                         "headless.png"} +
                             extra;
    const cli_fixture::run_result r = cli_fixture::run_in(dir_.path(), args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QImage(path("headless.png")).convertToFormat(QImage::Format_RGB32);
  }
};

const char* const window_place = "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n";

}  // namespace

TEST_F(window_match, RenderAndReplayGiveTheWindowsPictures) {
  // A tiled bitmap on the inside, a blended rim, a diffuse shadow, bold text.
  QImage tile(13, 11, QImage::Format_RGB32);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) tile.setPixel(x, y, qRgb(20 * x, 255 - 20 * y, (x * y) % 256));
  ASSERT_TRUE(tile.save(path("tile.bmp")));
  write_settings(QByteArray(window_place) +
                 QStringLiteral("[Fill Params]\nOutside Width=3\nTransition Width=4\nDiffusion=6\nShadow X=3\n"
                                "Shadow Y=2\nInside Plain Colr=0\nInside Bitmap=%1\nBackground Colr Value=3158064\n"
                                "[Font Params]\nText=Wy&Q!\nSize=30\nBold=1\n")
                     .arg(path("tile.bmp"))
                     .toUtf8());
  show();
  const QImage window = render_picture();
  const QImage headless = render_headless({});
  ASSERT_EQ(headless.size(), window.size());
  EXPECT_TRUE(headless == window);

  // The window's next Render replays the depths, with the tiles anchored at
  // the text bounds: so does --replay.
  const QImage window_replay = render_picture();
  EXPECT_FALSE(window_replay == window);
  EXPECT_TRUE(render_headless({"--replay"}) == window_replay);
}

TEST_F(window_match, StylesGiveTheSamePictureInBoth) {
  write_settings(QByteArray(window_place) +
                 "[Fill Params]\nOutside Width=2\nTransition Width=3\n"
                 "[Font Params]\nText=Styled\nSize=30\nBold=1\n"
                 "[Style Params]\nSmooth=1\nStroke 1 Width=3\nStroke 1 Colr Value=2105376\nOuter Glow Size=6\n"
                 "Shadow Blur=4\nBevel Style=1\nBevel Size=3\nInside Gradient=1\n");
  show();
  const QImage window = render_picture();
  const QImage headless = render_headless({});
  ASSERT_EQ(headless.size(), window.size());
  EXPECT_TRUE(headless == window);
  // The picture is the style pass's: smooth edges make colours the classic
  // pass's two fills and background never would.
  EXPECT_GT(window.convertToFormat(QImage::Format_Indexed8).colorCount(), 16);
}

// Each preset applied from the window's menu, over a look of the file's
// own, gives the picture titlora-render makes of the same file with
// --preset: a preset is the same complete look whatever was held before.
// One test program run for each preset, as ctest runs them.
class preset_match : public window_match, public ::testing::WithParamInterface<QString> {};

TEST_P(preset_match, TheWindowAndTheRendererGiveTheSamePicture) {
  // The shipped textures, where the window looks for them first.
  const QString textures = QFileInfo(cli_fixture::program()).absolutePath() + "/textures";
  ASSERT_TRUE(QDir().mkpath(path("textures")));
  for (const QString& name : QDir(textures).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(textures + '/' + name, path("textures/" + name))) << name.toStdString();
  write_settings(QByteArray(window_place) +
                 "[Fill Params]\nOutside Width=3\nDiffusion=5\nInside Plain Colr=0\n"
                 "[Font Params]\nText=Preset\nSize=30\n"
                 "[Style Params]\nStroke 4 Width=6\nInner Glow Size=3\nInside Gradient=1\n");
  show();
  QAction* apply = window().findChild<QAction*>("preset:" + GetParam());
  ASSERT_NE(apply, nullptr);
  apply->trigger();
  const QImage window = render_picture();
  const QImage headless = render_headless({"--preset", GetParam()});
  ASSERT_EQ(headless.size(), window.size());
  EXPECT_TRUE(headless == window);
}

// Every preset one after another in one window: each picture is still the
// renderer's, whatever the window drew before it.
TEST_F(window_match, EveryPresetInTurnInOneWindowGivesTheRenderersPicture) {
  const QString textures = QFileInfo(cli_fixture::program()).absolutePath() + "/textures";
  ASSERT_TRUE(QDir().mkpath(path("textures")));
  for (const QString& name : QDir(textures).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(textures + '/' + name, path("textures/" + name))) << name.toStdString();
  write_settings(QByteArray(window_place) + "[Font Params]\nText=Preset\nSize=30\n");
  show();
  for (const QString& name : settings::built_in_preset_names()) {
    SCOPED_TRACE(name.toStdString());
    QAction* apply = window().findChild<QAction*>("preset:" + name);
    ASSERT_NE(apply, nullptr);
    apply->trigger();
    const QImage picture = render_picture();
    EXPECT_TRUE(render_headless({"--preset", name}) == picture);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, preset_match, ::testing::ValuesIn(settings::built_in_preset_names()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                           return info.param.toStdString();
                         });

// The title's lines typed in the editor that Shift+Enter opens (the "..."
// button's Cancel leaves the title alone): the box shows them joined, the
// settings file stores them, and the picture is titlora-render's of that
// file, a line of letters higher than the one-line title's.
TEST_F(window_match, ATitleOfSeveralLinesFromTheEditorGivesTheSamePictureInBoth) {
  write_settings(QByteArray(window_place) +
                 "[Fill Params]\nOutside Width=2\nTransition Width=3\n"
                 "[Font Params]\nText=Lines\nName=DejaVu Sans\nSize=20\nBold=1\n");
  show();
  const QImage one_line = render_picture();

  const auto answer_editor = [](const char* button, const char* typed) {
    on_next_dialog([button, typed](QWidget* w) {
      auto* edit = w->findChild<QPlainTextEdit*>(QStringLiteral("title_lines_edit"));
      ASSERT_NE(edit, nullptr) << w->objectName().toStdString();
      EXPECT_EQ(edit->toPlainText(), QStringLiteral("Lines"));
      edit->selectAll();
      const QStringList lines = QString::fromLatin1(typed).split('\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(edit, Qt::Key_Return);  // Enter starts a new line
        QTest::keyClicks(edit, lines[i]);
      }
      w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
  };
  answer_editor("cancel_button", "Gone");
  child<QPushButton>("multiline_button")->click();
  EXPECT_EQ(window().title(), QStringLiteral("Lines"));

  answer_editor("ok_button", "Two\nlines");
  QTest::keyClick(text_edit(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(window().title(), QStringLiteral("Two\nlines"));
  EXPECT_EQ(text_edit()->text(), QStringLiteral("Two\u23CElines"));
  const QImage window_picture = render_picture();
  EXPECT_FALSE(window_picture == one_line);

  const QImage headless_before_save = render_headless({"--text", "Two\nlines"});
  window().close();
  EXPECT_TRUE(read_settings().contains("\nText=Two\\nlines\n")) << read_settings().toStdString();
  const QImage headless = render_headless({});
  ASSERT_EQ(headless.size(), window_picture.size());
  EXPECT_TRUE(headless == window_picture);
  EXPECT_TRUE(headless_before_save == window_picture);
}

// Save As's transparent PNG is the file titlora-render --transparent writes
// for the same settings and strip, byte for byte: the classic pass's
// shadow steps and the style pass's layers alike.
TEST_F(window_match, TheTransparentPngIsTitloraRendersTransparentFile) {
  const struct {
    const char* what;
    const char* settings;
  } cases[] = {
      {"classic", "[Fill Params]\nOutside Width=2\nDiffusion=6\nShadow X=3\nShadow Y=2\n"
                  "[Font Params]\nText=Wy&Q!\nSize=30\n"},
      {"styled", "[Fill Params]\nOutside Width=2\n[Font Params]\nText=Styled\nSize=30\nBold=1\n"
                 "[Style Params]\nSmooth=1\nStroke 1 Width=3\nOuter Glow Size=6\nShadow Blur=4\nBevel Style=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_settings(QByteArray(window_place) + c.settings);
    show();
    ASSERT_TRUE(render_and_wait());
    ASSERT_EQ(save_as(path("window.png"), QStringLiteral("PNG image, transparent background (*.png)")), QString());
    render_headless({"--transparent"});
    const QByteArray headless = test_files::contents(path("headless.png"));
    EXPECT_TRUE(QImage::fromData(headless, "PNG").hasAlphaChannel());
    EXPECT_TRUE(test_files::contents(path("window.png")) == headless);
  }
}
