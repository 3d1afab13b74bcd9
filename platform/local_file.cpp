#include "platform/local_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"

namespace platform {

namespace {

constexpr char16_t escape_base = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or
// 0: no overlong forms, no surrogates, nothing above U+10FFFF.
int utf8_sequence(const QByteArray& bytes, qsizetype i, char32_t& code) {
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  int length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

QString file_name_from_local(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t code = 0;
    if (const int length = utf8_sequence(bytes, i, code); length > 0) {
      name += QString::fromUcs4(&code, 1);
      i += length;
    } else {
      name += QChar(char16_t(escape_base + static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
  return name;
}

QByteArray local_file_name(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype start = 0;  // of the run of characters not yet encoded
  for (qsizetype i = 0; i <= name.size(); ++i) {
    const bool escaped = i < name.size() && name[i].unicode() >= escape_base + 0x80 &&
                         name[i].unicode() <= escape_base + 0xFF &&
                         !(i > 0 && name[i - 1].isHighSurrogate());
    if (i < name.size() && !escaped) continue;
    bytes += QStringView(name).mid(start, i - start).toUtf8();
    if (escaped) bytes += char(name[i].unicode() - escape_base);
    start = i + 1;
  }
  return bytes;
}

QByteArray message_bytes(const QString& message) {
  QByteArray bytes = local_file_name(message);
  return bytes.replace('\0', "\\x00");
}

QString unusable_file_name(const QString& name) {
  return name.contains(QChar(0)) ? QStringLiteral("its name holds a NUL character, which no file name can") : QString();
}

bool is_regular_file(const QString& path) {
  if (path.contains(QChar(0))) return false;
  struct stat st {};
  return ::stat(local_file_name(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int open_regular_file(const QString& path, QString& reason) {
  if (reason = unusable_file_name(path); !reason.isEmpty()) return -1;
  const QByteArray name = local_file_name(path);
  // Opening a pipe for reading waits for a writer, and a device may wait for
  // anything; without blocking, the open returns at once and the kind of
  // file is checked on what was opened, not on a name that could change.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    reason = e == ENOENT ? QStringLiteral("no such file") : QString::fromLocal8Bit(std::strerror(e));
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool dir = S_ISDIR(st.st_mode);
    ::close(fd);
    reason = dir ? QStringLiteral("it is a directory") : QStringLiteral("it is not a regular file");
    return -1;
  }
  // Reads of a regular file never wait for long; the flag would only
  // surprise a reader.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void require_readable_file(const QString& what, const QString& path) {
  QString reason;
  const int fd = open_regular_file(path, reason);
  if (fd < 0) throw error(QStringLiteral("cannot read %1 %2: %3").arg(what, path, reason));
  ::close(fd);
}

}  // namespace platform
