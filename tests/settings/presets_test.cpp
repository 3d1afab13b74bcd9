#include "settings/presets.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "test_files.h"

using settings::preset;
using settings::settings_values;

namespace {

constexpr QSize screen{1024, 768};

class Presets : public test_files::one_file_test {
 protected:
  Presets() : one_file_test("presets.ini") {}

  // A window's settings as loaded from text, with the start-up steps.
  static void start(settings_values& v, const QByteArray& text) {
    v.window = {0, 183, 37, 603, 335};
    settings::load_settings(platform::ini_text(text), v, screen);
    v.model.bring_bars_in_line();
  }
  static QString text_of(const settings_values& v) { return settings::settings_text(v); }
};

preset built_in(const QString& name) {
  const std::optional<preset> p = settings::find_preset(name, QString());
  EXPECT_TRUE(p.has_value()) << name.toStdString();
  return p.value_or(preset{});
}

// A look far from every default, in every section.
const char* const busy_file =
    "[Fill Params]\nMax Edge Width=20\nOutside Width=9\nTransition Width=3\nShadowing=0\nDiffusion=5\n"
    "Inside Plain Colr=0\nInside Bitmap=tile.bmp\nBackground Colr Value=123\n"
    "[Font Params]\nText=Kept Text\nName=DejaVu Serif\nSize=50\nBold=1\nColr=255\n"
    "[Window]\nX=40\nY=50\nSize X=700\nSize Y=500\nCrop to Title=1\nLive Preview=1\n"
    "[Style Params]\nStroke 3 Width=9\nOuter Glow Size=20\nBevel Style=3\nLight Angle=-45\nAlign=2\nLetter Spacing=5\n";

}  // namespace

TEST_F(Presets, BuiltInsAreTheLooksOfferedEachWhole) {
  const QStringList names = settings::built_in_preset_names();
  for (const char* wanted : {"Gold", "Chrome", "Neon", "Ice", "Fire", "Candy", "Stone", "Retro"})
    EXPECT_TRUE(names.contains(wanted)) << wanted;
  // Every key of the shipped file is one a preset holds (a misspelt key
  // would be left out without a word), and at least three fills are
  // textures that come with the program.
  QFile f(":/presets/builtin.ini");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QSet<QString> known;
  for (const settings::setting_key& k : settings::setting_keys())
    if (k.section == "Fill Params" || k.section == settings::style_section) known.insert(k.key);
  for (const char* layout : {"Align", "Line Spacing", "Letter Spacing"}) known.remove(layout);
  int textured = 0;
  for (const QString& name : names) {
    const preset p = built_in(name);
    EXPECT_TRUE(p.built_in);
    settings_values v;
    start(v, "");
    settings::apply_preset(p, v);
    EXPECT_FALSE(settings::at_defaults(v.style)) << name.toStdString() << " has no style";
    if (!v.model.inside_plain.checked()) {
      ++textured;
      const QString texture = QCoreApplication::applicationDirPath() + "/textures/" + v.model.inside_bitmap;
      EXPECT_TRUE(QFileInfo::exists(texture)) << name.toStdString() << ": " << texture.toStdString();
    }
  }
  EXPECT_GE(textured, 3);
  f.seek(0);
  QString section;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[')) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    EXPECT_TRUE(known.contains(line.section('=', 0, 0))) << "[" << section.toStdString() << "] " << raw.toStdString();
  }
}

// The headless renderer lays a preset's keys over the settings file before
// loading it; the window applies the preset to what it loaded. Both must
// come to the same settings, for every built-in.
TEST_F(Presets, ApplyingEqualsLoadingTheFileWithThePresetOverIt) {
  for (const QString& name : settings::built_in_preset_names()) {
    SCOPED_TRACE(name.toStdString());
    settings_values window;
    start(window, busy_file);
    settings::apply_preset(built_in(name), window);

    platform::ini_text ini(busy_file);
    settings::overlay_preset(ini, built_in(name));
    settings_values headless;
    start(headless, ini.bytes());
    EXPECT_EQ(text_of(window), text_of(headless));
    // The text, the font and the window are the file's.
    EXPECT_EQ(window.text, "Kept Text");
    EXPECT_EQ(window.model.font.name, "DejaVu Serif");
    EXPECT_EQ(window.model.font.size, 50);
    EXPECT_EQ(window.window.left, 40);
    EXPECT_TRUE(window.crop_to_title);
    // The lines' layout is the text's.
    EXPECT_EQ(window.style.align, settings::text_align::right);
    EXPECT_EQ(window.style.letter_spacing, 5);
    EXPECT_TRUE(window.live_preview);
  }
}

TEST_F(Presets, APresetIsACompleteLookWhateverWasHeldBefore) {
  put("[Wide]\nMax Edge Width=30\nOutside Width=25\nTransition Width=4\n");
  // Start-up lowered the width bars' maxima to a Max Edge Width of 5.
  settings_values v;
  start(v, "[Fill Params]\nMax Edge Width=5\nOutside Width=2\n[Style Params]\nStroke 1 Width=7\nSmooth=1\n");
  settings::apply_preset(*settings::find_preset("wide", path), v);
  EXPECT_EQ(v.model.max_edge_width, 30);
  EXPECT_EQ(v.model.outside.position(), 25);
  EXPECT_EQ(v.model.trans.position(), 4);
  // What the preset leaves out is the default, not what was there.
  EXPECT_TRUE(settings::at_defaults(v.style));
  EXPECT_TRUE(v.model.shadowing);
}

TEST_F(Presets, SaveReplaceAndDeleteKeepTheRestOfTheFile) {
  put("; my looks\n[Other]\nSmooth=1\nJunk line\n");
  settings_values v;
  start(v, busy_file);
  settings::save_user_preset(path, "Mine", v);
  EXPECT_EQ(settings::user_preset_names(path), (QStringList{"Other", "Mine"}));
  EXPECT_TRUE(get().startsWith("; my looks\n[Other]\nSmooth=1\nJunk line\n"));
  // Only fills and styles are saved.
  EXPECT_FALSE(get().contains("Kept Text"));
  EXPECT_FALSE(get().contains("DejaVu"));

  settings_values back;
  start(back, "");
  settings::apply_preset(*settings::find_preset("MINE", path), back);
  EXPECT_EQ(back.model.outside.position(), 9);
  EXPECT_EQ(back.style.stroke_width[2], 9);
  EXPECT_EQ(back.style.light_angle, -45);
  EXPECT_FALSE(back.model.inside_plain.checked());

  // Saved again under another spelling: one section, the new values.
  settings_values plain;
  start(plain, "");
  settings::save_user_preset(path, "mine", plain);
  EXPECT_EQ(settings::user_preset_names(path), (QStringList{"Other", "mine"}));
  EXPECT_EQ(get().count("Stroke 3 Width="), 1);
  EXPECT_TRUE(get().contains("Stroke 3 Width=0"));

  EXPECT_TRUE(settings::delete_user_preset(path, "MINE"));
  EXPECT_EQ(get().toStdString(), "; my looks\n[Other]\nSmooth=1\nJunk line\n");
  // Nothing to delete: the file is not written, a missing one not made.
  const QDateTime before = QFileInfo(path).lastModified();
  EXPECT_FALSE(settings::delete_user_preset(path, "Mine"));
  EXPECT_EQ(QFileInfo(path).lastModified(), before);
  EXPECT_FALSE(settings::delete_user_preset(dir.filePath("none.ini"), "Mine"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.ini")));
}

TEST_F(Presets, NamesThatCannotBeAPresetsAreRefusedWithTheReason) {
  struct row {
    QString name;
    const char* reason;  // empty: a good name
  } rows[] = {
      {"My Look", ""},
      {QString::fromUtf8("Ünïcode ★ & more"), ""},
      {QString(64, 'x'), ""},
      {"", "needs a name"},
      {QString(65, 'x'), "at most 64"},
      {" Lead", "blank"},
      {"Trail\t", "blank"},
      {"Line\nbreak", "control"},
      {"a[b", "'['"},
      {"a]b", "'['"},
      {"gOLD", "built-in"},
  };
  for (const row& r : rows) {
    const QString problem = settings::preset_name_problem(r.name);
    EXPECT_EQ(problem.isEmpty(), !*r.reason) << r.name.toStdString() << ": " << problem.toStdString();
    EXPECT_TRUE(problem.contains(r.reason)) << problem.toStdString();
    if (*r.reason) {
      settings_values v;
      EXPECT_THROW(settings::save_user_preset(path, r.name, v), platform::error);
      EXPECT_FALSE(QFileInfo::exists(path));
    }
  }
}

TEST_F(Presets, AHostileFileHoldsOnlyItsUsableSections) {
  QByteArray text = "\xEF\xBB\xBF[gold]\nSmooth=1\n[ Good ]\n[]\n[Bad\x01Name]\n[good]\nSmooth=1\n\x7F\xFF junk\n";
  for (int i = 0; i < settings::max_user_presets + 5; ++i) text += "[P" + QByteArray::number(i) + "]\n";
  put(text);
  const QStringList names = settings::user_preset_names(path);
  ASSERT_EQ(names.size(), settings::max_user_presets);
  // A built-in's name, an empty or unusable one and a repeat do not count.
  EXPECT_EQ(names.first(), "Good");
  EXPECT_EQ(names[1], "P0");
  EXPECT_EQ(settings::find_preset("gold", path)->built_in, true);
  EXPECT_EQ(settings::preset_names(path).mid(0, settings::built_in_preset_names().size()),
            settings::built_in_preset_names());

  // UTF-16 reads as its text.
  const QString utf16 = QString::fromUtf8("[Été]\nSmooth=1\n");
  QByteArray le("\xFF\xFE");
  le.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
  put(le);
  EXPECT_EQ(settings::user_preset_names(path), QStringList{QString::fromUtf8("Été")});
  EXPECT_EQ(settings::find_preset(QString::fromUtf8("été"), path)->keys.value("Style Params", "Smooth"), "1");

  // A pipe holds no presets, and is not waited on.
  const QString fifo = dir.filePath("fifo.ini");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(settings::user_preset_names(fifo).isEmpty());
  EXPECT_FALSE(settings::find_preset("Good", fifo).has_value());
}

TEST_F(Presets, AFileThatCannotBeRewrittenWholeIsLeftAsItWas) {
  // Past the 16 MiB that count, a save would lose the rest.
  QByteArray big = "[Keep]\nSmooth=1\n; ";
  big += QByteArray(platform::max_ini_file_size, 'x');
  put(big);
  settings_values v;
  try {
    settings::save_user_preset(path, "New", v);
    ADD_FAILURE() << "saved into a file too large to read whole";
  } catch (const platform::error& e) {
    EXPECT_EQ(QString(e.what()), "Unable to write to " + path);
  }
  EXPECT_THROW(settings::delete_user_preset(path, "Keep"), platform::error);
  EXPECT_EQ(QFileInfo(path).size(), big.size());
}
