/*
 * Builds an ordered list of candidate folders and probes a name against them in turn, so the first
 * match wins. The lookups that take no folder list rebuild it from program_directory() on every
 * call. Folder strings end in '/', which lets a lookup join folder and name by plain
 * concatenation.
 */
#include "platform/data_files.h"

#include <QDir>
#include <QFileInfo>

#include "platform/application.h"

#ifndef TITLORA_DATA_DIR
#define TITLORA_DATA_DIR ""
#endif

namespace platform {

namespace {

void add_folder(QStringList& folders, const QString& dir) {
  if (dir.isEmpty()) return;
  // cleanPath turns "/opt/bin/../share/titlora" into "/opt/share/titlora" and drops a trailing
  // slash, so the slash goes back on before the duplicate test compares the texts.
  QString clean = QDir::cleanPath(dir);
  if (!clean.endsWith('/')) clean += '/';
  if (!folders.contains(clean)) folders << clean;
}

}  // namespace

QStringList data_folders(const QString& program_dir) {
  QStringList folders;
  if (!program_dir.isEmpty()) {
    add_folder(folders, program_dir);
    add_folder(folders, program_dir + QStringLiteral("/../share/titlora"));
  }
  add_folder(folders, QStringLiteral(TITLORA_DATA_DIR));
  return folders;
}

QStringList data_folders() { return data_folders(program_directory()); }

QString find_data_file(const QString& name, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo info(folder + name);
    if (info.isFile()) return info.filePath();
  }
  return QString();
}

QString find_data_file(const QString& name) { return find_data_file(name, data_folders()); }

QString find_data_folder(const QString& name, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo info(folder + name);
    if (info.isDir()) return QDir::cleanPath(info.filePath()) + '/';
  }
  return QString();
}

QString find_data_folder(const QString& name) { return find_data_folder(name, data_folders()); }

QString find_fill_picture(const QString& name) {
  // An absolute name returns here without any check that it exists.
  if (name.isEmpty() || QDir::isAbsolutePath(name) || QFileInfo(name).exists()) return name;
  const QString program_dir = program_directory();
  if (!program_dir.isEmpty() && QFileInfo(program_dir + name).isFile()) return program_dir + name;
  // "Jade.bmp" is tried as "textures/Jade.bmp" under each data folder in order.
  const QString texture = find_data_file(QStringLiteral("textures/") + name);
  return texture.isEmpty() ? name : texture;
}

}  // namespace platform
