#include "settings/settings_location.h"

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/error.h"

namespace settings {

namespace {

QString with_separator(QString dir) {
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

}  // namespace

location_environment process_environment() {
  location_environment env;
  env.xdg_config_home = qEnvironmentVariable("XDG_CONFIG_HOME");
  env.home = qEnvironmentVariable("HOME");
  if (env.home.isEmpty()) {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) env.home = QString::fromLocal8Bit(pw->pw_dir);
  }
  env.folder_writable = folder_is_writable;
  return env;
}

bool folder_is_writable(const QString& folder) {
  // AT_EACCESS: the rights of the effective user and its capabilities, the
  // ones a create would be checked against. W_OK also fails with EROFS on a
  // read-only mount, where even the superuser cannot create a file.
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (path.isEmpty() || stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

settings_location locate_settings(const QString& program_dir, const location_environment& env) {
  settings_location where;
  // An unknown program folder is no place to look: it would be the root.
  const QString beside = program_dir.isEmpty() ? QString() : with_separator(program_dir);
  const bool has_file = !beside.isEmpty() && QFileInfo(beside + QStringLiteral("titlora.ini")).exists();
  if (has_file || (!beside.isEmpty() && env.folder_writable && env.folder_writable(beside))) {
    where.folder = beside;
  } else {
    const QString base = QDir::isAbsolutePath(env.xdg_config_home)
                             ? env.xdg_config_home
                             : with_separator(env.home) + QStringLiteral(".config");
    where.folder = with_separator(QDir::cleanPath(with_separator(base) + QStringLiteral("titlora")));
    where.in_config_home = true;
  }
  where.file = where.folder + QStringLiteral("titlora.ini");
  return where;
}

settings_location locate_settings(const QString& program_dir) {
  return locate_settings(program_dir, process_environment());
}

void make_settings_folder(const settings_location& where) {
  if (!where.in_config_home) return;
  const QString folder = QDir::cleanPath(where.folder);
  if (QFileInfo(folder).isDir()) return;
  // Each missing folder from the top down; one that appeared meanwhile
  // (EEXIST) is as good as made, as long as it is a folder.
  int from = folder.indexOf('/', 1);
  for (;;) {
    const QString part = from < 0 ? folder : folder.left(from);
    const QByteArray path = QFile::encodeName(part);
    if (!QFileInfo(part).isDir() && mkdir(path.constData(), 0700) != 0 && !(errno == EEXIST && QFileInfo(part).isDir()))
      throw platform::error(QStringLiteral("Unable to write to %1").arg(where.file));
    if (from < 0) break;
    from = folder.indexOf('/', from + 1);
  }
}

}  // namespace settings
