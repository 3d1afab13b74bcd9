// The errors that the layer raises where the program's design expects the
// platform to raise one. Each carries the text that the default error handler
// shows (followed by a full stop), in UTF-8; a file name in it keeps the
// system's bytes (platform/local_file.h).
#pragma once

#include <stdexcept>
#include <string>

class QString;

namespace platform {

// The system's words for the error number e; a full disk, a quota or the
// limit of file sizes (ENOSPC, EDQUOT, EFBIG) is "the disk is full".
QString system_words(int e);

class error : public std::runtime_error {
 public:
  explicit error(const char* message) : std::runtime_error(message) {}
  explicit error(const std::string& message) : std::runtime_error(message) {}
  explicit error(const QString& message);
};

}  // namespace platform
