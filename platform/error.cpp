#include "platform/error.h"

#include <QString>

#include "platform/local_file.h"

namespace platform {

// A file name in the message keeps the bytes it was given.
error::error(const QString& message) : std::runtime_error(local_file_name(message).toStdString()) {}

}  // namespace platform
