#include "platform/save_file.h"

#include <QSaveFile>

namespace platform {

bool replace_file(const QString& path, const QByteArray& data, QString& reason) {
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
