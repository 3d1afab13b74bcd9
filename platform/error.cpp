#include "platform/error.h"

#include <cerrno>
#include <cstring>

#include <QString>

#include "platform/local_file.h"

namespace platform {

QString system_words(int e) {
  if (e == ENOSPC || e == EFBIG || e == EDQUOT) return QStringLiteral("the disk is full");
  return QString::fromLocal8Bit(std::strerror(e));
}

// A file name in the message keeps the bytes it was given.
error::error(const QString& message) : std::runtime_error(message_bytes(message).toStdString()) {}

}  // namespace platform
