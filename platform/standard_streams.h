// What either program does first, and its writes to standard output.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Makes the process safe to write files from:
// - a write past the limit of file sizes (ulimit -f) fails with EFBIG,
//   reported as a full disk, instead of killing the program (SIGXFSZ) with
//   no word and a temporary file left;
// - a standard stream that was closed is held by /dev/null opened for
//   reading, so that no file opened later takes its number (report lines
//   would land in a picture) and every write to it fails, as each is
//   checked.
void prepare_process();

// Writes bytes whole to standard output and flushes it; false, with reason
// set to the system's words, when it takes them not whole.
bool write_standard_output(const QByteArray& bytes, QString& reason);

// The bytes with each control character (0x00 to 0x1F but the line feed,
// and 0x7F) written "\xHH": a name echoed in a message on a terminal must
// not move its cursor or change its colours. Other bytes stay as they are.
QByteArray escape_controls(const QByteArray& bytes);

}  // namespace platform
