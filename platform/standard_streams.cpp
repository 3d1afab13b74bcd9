/*
 * Readies the process's standard descriptors, writes bytes to standard output, and makes control
 * bytes visible in text.
 */
#include "platform/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"

namespace platform {

void prepare_process() {
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed descriptor's number would go to the next file opened, which would then receive the
  // stream's output.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd's, the others below it being open.
    const int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      ::close(held);
    }
  }
}

bool write_standard_output(const QByteArray& bytes, QString& reason) {
  errno = 0;
  // fwrite may only fill the buffer, so a full disk can first show at the flush.
  if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size()) &&
      std::fflush(stdout) == 0)
    return true;
  reason = system_words(errno ? errno : EIO);
  return false;
}

QByteArray escape_controls(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab becomes \x09; bytes from 0x80 up pass unchanged, keeping UTF-8 whole.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
      out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
    else
      out += c;
  }
  return out;
}

}  // namespace platform
