#include "platform/error.h"

#include <QString>

namespace platform {

error::error(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace platform
