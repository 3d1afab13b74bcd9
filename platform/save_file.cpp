#include "platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace platform {

bool replace_file(const QString& path, const QByteArray& data, QString& reason) {
  // The new file would take the place of a directory's entry, a device or
  // a pipe (through a link too), rather than write into it.
  const QFileInfo target(path);
  if (target.exists() && !target.isFile()) {
    reason = target.isDir() ? QStringLiteral("it is a directory") : QStringLiteral("it is not a regular file");
    return false;
  }
  QSaveFile out(path);  // discards its temporary file unless committed
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    reason = out.errorString();
    return false;
  }
  if (out.write(data) != data.size()) {
    // A short write sets no error of its own (a full disk, a size limit).
    reason = out.error() != QFileDevice::NoError ? out.errorString() : QStringLiteral("the disk is full");
    return false;
  }
  if (!out.commit()) {
    reason = out.errorString();
    return false;
  }
  return true;
}

}  // namespace platform
