// titlora-render --preset and --list-presets, and the jobs' "preset" field:
// a preset lies over the settings file and under the --set lines, the
// user's presets come from presets.ini beside the settings the window would
// use, and an unknown name is refused naming the nearest.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "cli_fixture.h"
#include "platform/write_failure.h"
#include "settings/presets.h"

namespace {

class Presets : public cli_fixture::CliTest {
 protected:
  // A copy of the program in a folder of its own, whose settings folder
  // (the folder itself, which the user may write) holds presets.ini.
  QString own_copy(const QByteArray& presets) {
    const QString bin = path("bin");
    EXPECT_TRUE(QDir().mkpath(bin));
    EXPECT_TRUE(QFile::copy(cli_fixture::program(), bin + "/titlora-render"));
    QFile f(bin + "/presets.ini");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(presets);
    return bin + "/titlora-render";
  }

  cli_fixture::run_result run_copy(const QString& exe, const QStringList& args) const {
    QProcess p;
    write_failure::start_program(p);
    p.setWorkingDirectory(dir_.path());
    p.start(exe, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // The value a key has in --print-settings output.
  static QString value_of(const QString& printed, const QString& key) {
    for (const QString& line : printed.split('\n'))
      if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
    return "<none>";
  }
};

}  // namespace

TEST_F(Presets, APresetLiesOverTheFileAndUnderTheSetLines) {
  write_file("base.ini",
             "[Font Params]\nSize=20\nText=Mine\n"
             "[Fill Params]\nDiffusion=7\n"
             "[Style Params]\nOuter Glow Size=5\nStroke 1 Width=9\n");
  const cli_fixture::run_result r = run({"--settings", "base.ini", "--set", "Style Params/Bevel Size=9", "--preset",
                                         "gold", "--text", "Over", "--print-settings"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const std::optional<settings::preset> gold = settings::find_preset("Gold", QString());
  ASSERT_TRUE(gold);
  // The preset's own keys replace the file's, and what it leaves out is the
  // default, not the file's value.
  EXPECT_EQ(value_of(r.out, "Stroke 1 Width"), gold->keys.value("Style Params", "Stroke 1 Width"));
  EXPECT_EQ(value_of(r.out, "Outer Glow Size"), "0");
  EXPECT_EQ(value_of(r.out, "Diffusion"), "0");
  // The --set lines win over the preset, whatever their place on the line.
  EXPECT_EQ(value_of(r.out, "Bevel Size"), "9");
  EXPECT_EQ(value_of(r.out, "Text"), "Over");
  // The font is not the preset's.
  EXPECT_EQ(value_of(r.out, "Size"), "20");
}

TEST_F(Presets, TheUsersPresetsComeFromBesideTheSettings) {
  const QString exe = own_copy("[gold]\nSmooth=0\n[My Look]\nStroke 2 Width=6\nSmooth=1\n[Bad]Name\n[Bad[x]\n");
  const cli_fixture::run_result list = run_copy(exe, {"--list-presets"});
  ASSERT_EQ(list.code, 0) << list.err.toStdString();
  EXPECT_EQ(list.out, (settings::built_in_preset_names() + QStringList{"My Look", "Bad"}).join('\n') + '\n');

  const cli_fixture::run_result mine = run_copy(exe, {"--preset", "my look", "--print-settings"});
  ASSERT_EQ(mine.code, 0) << mine.err.toStdString();
  EXPECT_EQ(value_of(mine.out, "Stroke 2 Width"), "6");
  // A built-in's name means the built-in.
  const cli_fixture::run_result gold = run_copy(exe, {"--preset", "Gold", "--print-settings"});
  EXPECT_EQ(value_of(gold.out, "Smooth"), "1");

  // Without the file, only the built-ins.
  ASSERT_TRUE(QFile::remove(path("bin/presets.ini")));
  EXPECT_EQ(run_copy(exe, {"--list-presets"}).out, settings::built_in_preset_names().join('\n') + '\n');
}

TEST_F(Presets, AnUnknownNameIsRefusedNamingTheNearest) {
  const struct {
    const char* name;
    const char* nearest;
  } cases[] = {{"neno", "Neon"}, {"CHROMIUM", "Chrome"}, {"Gld", "Gold"}};
  for (const auto& c : cases) {
    const cli_fixture::run_result r = run({"--preset", c.name, "-o", "x.png"});
    EXPECT_EQ(r.code, 2) << c.name;
    EXPECT_TRUE(r.err.contains(QStringLiteral("no preset '%1'; did you mean '%2'?").arg(c.name, c.nearest)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("usage:"));
  }
  EXPECT_EQ(run({"--preset", "", "-o", "x.png"}).code, 2);
  EXPECT_EQ(files(), QStringList());
}

TEST_F(Presets, AJobsPresetIsTheOptions) {
  write_file("jobs.txt",
             "{\"output\": \"a.png\", \"preset\": \"Candy\", \"text\": \"Job\"}\n"
             "{\"output\": \"b.png\", \"preset\": \"Cnady\"}\n");
  const cli_fixture::run_result r = run({"--jobs", "jobs.txt", "--preset", "Neon"});
  EXPECT_EQ(r.code, 1);
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
  EXPECT_TRUE(QJsonDocument::fromJson(lines[0].toUtf8()).object()["ok"].toBool()) << lines[0].toStdString();
  const QJsonObject bad = QJsonDocument::fromJson(lines[1].toUtf8()).object();
  EXPECT_FALSE(bad["ok"].toBool());
  EXPECT_TRUE(bad["error"].toString().contains("did you mean 'Candy'?")) << bad["error"].toString().toStdString();
  // The job's own preset wins over the one given to every job.
  ASSERT_EQ(run({"--preset", "Candy", "--text", "Job", "-o", "alone.png"}).code, 0);
  EXPECT_EQ(read_file("a.png"), read_file("alone.png"));
  EXPECT_FALSE(exists("b.png"));
}
