/*
 * Checks where the program looks for its data. data_folders turns a program folder into an ordered
 * list of places, and find_data_file and find_data_folder return the first match in such a list,
 * or an empty string. The search tests build small trees of empty files in a temporary directory,
 * so a result shows only which folder won. The last test also changes two process-wide settings,
 * the current folder and the program directory.
 */
#include "platform/data_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/application.h"

namespace {

// The ASSERT macros return from this helper alone: a failure is recorded, but the calling test
// goes on.
void make_file(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(DataFiles, TheProgramFolderThenItsPrefixThenTheBuiltForPrefix) {
  const QStringList folders = platform::data_folders("/opt/t/bin/");
  ASSERT_EQ(folders.size(), 3);
  EXPECT_EQ(folders[0], "/opt/t/bin/");
  EXPECT_EQ(folders[1], "/opt/t/share/titlora/");
  EXPECT_TRUE(folders[2].endsWith("/share/titlora/")) << folders[2].toStdString();
  EXPECT_EQ(platform::data_folders("/opt/t/bin"), folders);

  // Installed where it was built for: the prefix's folder is named once.
  const QString built_for = folders[2];
  // Two steps up from <prefix>/share/titlora/ is the prefix, so a prefix of /p gives /p/bin.
  // cleanPath resolves the dots and leaves no trailing slash.
  const QString prefix_bin = QDir::cleanPath(built_for + "../../bin");
  EXPECT_EQ(platform::data_folders(prefix_bin), (QStringList{prefix_bin + '/', built_for}));
  // An empty program folder adds no entries of its own.
  EXPECT_EQ(platform::data_folders(QString()), QStringList{built_for});
  EXPECT_EQ(platform::data_folders(), platform::data_folders(platform::program_directory()));
}

TEST(DataFiles, TheFirstFolderHoldingTheFileWins) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bin = dir.filePath("bin"), share = dir.filePath("share/titlora");
  ASSERT_TRUE(QDir().mkpath(bin));
  make_file(share + "/Titlora.hlp");
  make_file(share + "/textures/Jade.bmp");
  make_file(bin + "/textures/Jade.bmp");
  ASSERT_TRUE(QDir().mkpath(bin + "/presets"));
  // A folder of the file's name is no file, and a folder's name no folder.
  ASSERT_TRUE(QDir().mkpath(bin + "/Titlora.hlp"));
  make_file(bin + "/Marble.bmp/x");
  make_file(bin + "/presets.d");

  const QStringList folders = platform::data_folders(bin);
  EXPECT_EQ(platform::find_data_file("Titlora.hlp", folders), share + "/Titlora.hlp");
  EXPECT_EQ(platform::find_data_file("textures/Jade.bmp", folders), bin + "/textures/Jade.bmp");
  EXPECT_EQ(platform::find_data_file("Missing.hlp", folders), QString());
  // A folder comes back with a trailing slash, ready for a file name to be appended; a file comes
  // back without one.
  EXPECT_EQ(platform::find_data_folder("presets", folders), bin + "/presets/");
  EXPECT_EQ(platform::find_data_folder("textures", folders), bin + "/textures/");
  EXPECT_EQ(platform::find_data_folder("presets.d", folders), QString());
  EXPECT_EQ(platform::find_data_file("", folders), QString());
}

// A fill's relative name: the current folder, then beside the program, then
// the textures folder; what is found nowhere stays as it was.
TEST(DataFiles, FillPicturesBesideTheUserThenTheProgramThenTheTextures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bin = dir.filePath("bin") + '/', here = dir.filePath("here") + '/';
  make_file(bin + "textures/Jade.bmp");
  make_file(bin + "textures/Marble.bmp");
  // Marble.bmp is in both program places, so its case shows that the program's own folder goes
  // before textures.
  make_file(bin + "Marble.bmp");
  make_file(here + "Own.bmp");
  make_file(here + "textures/Own.bmp");
  const QString old_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here));
  platform::set_program_directory(bin);
  const struct {
    QString name, found;
  } cases[] = {
      {"Jade.bmp", bin + "textures/Jade.bmp"},
      {"Marble.bmp", bin + "Marble.bmp"},
      {"Own.bmp", "Own.bmp"},
      {"Nowhere.bmp", "Nowhere.bmp"},
      {here + "Own.bmp", here + "Own.bmp"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QDir::cleanPath(platform::find_fill_picture(c.name)), QDir::cleanPath(c.found)) << c.name.toStdString();
  // Both settings outlive the test while dir is deleted with it; left alone, they would point
  // later tests at a folder that is gone.
  platform::set_program_directory(QString());
  QDir::setCurrent(old_dir);
}
