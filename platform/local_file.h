// File names as the system gives them, and opening a file to read it.
//
// A file name on this system is a string of bytes, mostly UTF-8 but not
// always. A name that is not valid UTF-8 is held in a QString with each byte
// that no valid sequence covers as the lone surrogate U+DC00 + byte (0x80 to
// 0xFF), so that it goes back to the very bytes it came from. QFile and
// QFileInfo would turn such a name into different bytes: every file whose
// name may come from the user is reached through these functions.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The name the bytes spell, lossless: local_file_name(file_name_from_local(b))
// == b for any bytes b.
QString file_name_from_local(const QByteArray& bytes);
// The bytes of the name: UTF-8, with each escaped byte put back.
QByteArray local_file_name(const QString& name);

// The words for a name that no file can have, one holding a NUL (the system
// would take the name as ending there and reach another file), or an empty
// text for any other name.
QString unusable_file_name(const QString& name);

// The bytes of a message naming files, for an exception's text: each
// name's bytes (local_file_name), a NUL written "\x00" so that the text
// does not end there.
QByteArray message_bytes(const QString& message);

// True when path names a regular file (a link to one too); opens nothing.
bool is_regular_file(const QString& path);

// A descriptor open for reading on the regular file at path (a link is
// followed), or -1 with reason set: unusable_file_name's words, "no such
// file", "it is a directory",
// "it is not a regular file" (a pipe, a device, a socket; checked before
// anything could wait on it) or the system's words. The caller closes it.
int open_regular_file(const QString& path, QString& reason);

// Raises platform::error "cannot read <what> <path>: <reason>" unless path
// names a regular file that can be opened for reading (the reasons of
// open_regular_file); opens nothing that could wait.
void require_readable_file(const QString& what, const QString& path);

}  // namespace platform
