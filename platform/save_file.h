// Replacing a file with new contents, all or nothing.
//
// The contents go to a temporary file beside the file, which then takes its
// name; on any failure the old file stays as it was and no temporary file is
// left. QSaveFile alone commits a short file when the disk fills: a buffered
// write that fails only when flushed at the commit goes unnoticed there. So
// the contents are written unbuffered and every byte of them is checked.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// True when the file at path now holds exactly data; false, with reason set
// to the system's words, when it could not be written. A path that names
// something other than a regular file (a directory, a device, a pipe) is
// left alone and refused.
bool replace_file(const QString& path, const QByteArray& data, QString& reason);

}  // namespace platform
