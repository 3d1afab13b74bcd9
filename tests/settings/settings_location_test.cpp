#include "settings/settings_location.h"

#include <thread>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

using settings::location_environment;
using settings::locate_settings;

// Runs f on a thread of its own whose effective capabilities lack the two
// that let the superuser write and search any folder, so that the rights of
// a folder count as they do for any user. Capabilities belong to a thread,
// so the rest of the test program keeps them; for a user without
// capabilities nothing changes.
template <class F>
void without_override(F f) {
  std::thread t([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    f();
  });
  t.join();
}

// Sets an environment variable, or unsets it for a null value, for the
// life of the object.
class scoped_env_var {
 public:
  scoped_env_var(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) qputenv(name, value); else qunsetenv(name);
  }
  ~scoped_env_var() {
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }
  scoped_env_var(const scoped_env_var&) = delete;
  scoped_env_var& operator=(const scoped_env_var&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

location_environment env(const QString& xdg, bool writable) {
  return {xdg, QStringLiteral("/home/ann"), [writable](const QString&) { return writable; }};
}

}  // namespace

// The rules over the file system as it is, with the folder's rights faked.
TEST(SettingsLocation, FollowsTheRulesInTheirOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString with_file = dir.filePath("with_file/"), empty = dir.filePath("empty");
  ASSERT_TRUE(QDir().mkpath(with_file) && QDir().mkpath(empty));
  {
    QFile f(with_file + "titlora.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct row {
    const char* what;
    QString program_dir;
    location_environment env;
    QString want_folder;
    bool want_config_home;
  };
  const row rows[] = {
      {"a file beside wins over rights", with_file, env("/xdg", false), with_file, false},
      {"a writable folder", empty, env("/xdg", true), empty + '/', false},
      {"a writable folder ending in a slash", empty + '/', env("", true), empty + '/', false},
      {"unwritable, XDG_CONFIG_HOME set", empty, env("/xdg", false), "/xdg/titlora/", true},
      {"unwritable, XDG_CONFIG_HOME with a slash", empty, env("/xdg/cfg//", false), "/xdg/cfg/titlora/", true},
      {"unwritable, XDG_CONFIG_HOME unset", empty, env("", false), "/home/ann/.config/titlora/", true},
      {"a relative XDG_CONFIG_HOME is ignored", empty, env("cfg", false), "/home/ann/.config/titlora/", true},
      {"an unknown program folder", "", env("", true), "/home/ann/.config/titlora/", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const settings::settings_location where = locate_settings(r.program_dir, r.env);
    EXPECT_EQ(where.folder, r.want_folder);
    EXPECT_EQ(where.file, r.want_folder + "titlora.ini");
    EXPECT_EQ(where.presets_file(), r.want_folder + "presets.ini");
    EXPECT_EQ(where.in_config_home, r.want_config_home);
  }
}

TEST(SettingsLocation, WritableMeansAFolderTheUserMayCreateFilesIn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString locked = dir.filePath("locked"), file = dir.filePath("file");
  ASSERT_TRUE(QDir().mkdir(locked));
  ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
  { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
  without_override([&] {
    EXPECT_TRUE(settings::folder_is_writable(dir.path()));
    EXPECT_TRUE(settings::folder_is_writable(dir.path() + '/'));
    EXPECT_FALSE(settings::folder_is_writable(locked));
    EXPECT_FALSE(settings::folder_is_writable(file));
    EXPECT_FALSE(settings::folder_is_writable(dir.filePath("missing")));
    EXPECT_FALSE(settings::folder_is_writable(QString()));
  });
  chmod(QFile::encodeName(locked).constData(), 0755);
}

// The whole path as the window takes it: this process's environment and
// the real rights of the folder.
TEST(SettingsLocation, AnUnwritableProgramFolderSendsTheSettingsToTheConfigHome) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bin = dir.filePath("bin");
  ASSERT_TRUE(QDir().mkdir(bin));
  ASSERT_EQ(chmod(QFile::encodeName(bin).constData(), 0555), 0);
  const QByteArray home = QFile::encodeName(dir.filePath("home"));
  const QByteArray xdg = QFile::encodeName(dir.filePath("xdg"));
  scoped_env_var home_var("HOME", home.constData());
  without_override([&] {
    {
      scoped_env_var xdg_var("XDG_CONFIG_HOME", xdg.constData());
      EXPECT_EQ(locate_settings(bin).file, dir.filePath("xdg/titlora/titlora.ini"));
    }
    {
      scoped_env_var xdg_var("XDG_CONFIG_HOME", nullptr);
      EXPECT_EQ(locate_settings(bin).file, dir.filePath("home/.config/titlora/titlora.ini"));
    }
    {
      scoped_env_var xdg_var("XDG_CONFIG_HOME", "");
      EXPECT_EQ(locate_settings(bin).file, dir.filePath("home/.config/titlora/titlora.ini"));
    }
    EXPECT_EQ(locate_settings(dir.path()).file, dir.filePath("titlora.ini"));
  });
  chmod(QFile::encodeName(bin).constData(), 0755);
}

TEST(SettingsLocation, TheFirstSaveMakesTheFolderForTheUserAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const settings::settings_location where =
      locate_settings(dir.filePath("bin"), {QString(), dir.filePath("home"), [](const QString&) { return false; }});
  ASSERT_EQ(where.folder, dir.filePath("home/.config/titlora/"));
  settings::make_settings_folder(where);
  for (const char* made : {"home", "home/.config", "home/.config/titlora"}) {
    SCOPED_TRACE(made);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir.filePath(made)).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  settings::make_settings_folder(where);  // there already: nothing to do
  EXPECT_TRUE(QFileInfo(dir.filePath("home/.config/titlora")).isDir());

  // Beside the executable the folder is the program's own: a missing one is
  // not made, and the save reports that it cannot write.
  settings::settings_location beside = where;
  beside.folder = dir.filePath("gone/");
  beside.in_config_home = false;
  settings::make_settings_folder(beside);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
}

TEST(SettingsLocation, AFolderThatCannotBeMadeFailsAsTheSaveWould) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  { QFile f(dir.filePath("home")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }  // a file where a folder should be
  const settings::settings_location where =
      locate_settings(dir.filePath("bin"), {QString(), dir.filePath("home"), [](const QString&) { return false; }});
  try {
    settings::make_settings_folder(where);
    FAIL() << "no error";
  } catch (const platform::error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to write to " + dir.filePath("home/.config/titlora/titlora.ini"));
  }
}
