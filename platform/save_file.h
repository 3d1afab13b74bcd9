// Replacing a file with new contents, all or nothing.
//
// The contents go to a temporary file beside the file, are made durable
// (fdatasync), and only then does the temporary file take the file's name;
// on any failure before that, the old file stays as it was and the temporary
// file is removed. Every byte written is checked: a write that a full disk
// or a quota cuts short fails the replace, as does a sync that fails (as on
// NFS or over a quota, where the data may never reach the disk).
//
// A temporary file is named ".<name>.<pid>.<n>.tmp" after the file's own
// name (cut to fit) and the process that writes it. A kill between its
// creation and the rename leaves it behind; the next replace of the same
// file removes such leftovers: those whose process is gone, or that carry
// this process's id but are older than this process (the id was reused).
// Files of other names, and a temporary file of a process still running,
// are left alone. A process reads each directory for leftovers once, at its
// first replace there, so that a batch of thousands of files into one
// directory does not read it again for every file: what a process killed
// later leaves is found by the next process.
//
// Names are taken as the system's bytes (platform/local_file.h).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace platform {

// True when the file at path now holds exactly data; false, with reason set
// to the system's words, when it could not be written. A path that names
// something other than a regular file (a directory, a device, a pipe) is
// left alone and refused ("it is a directory", "it is not a regular file"),
// and so is a file this process may not write.
// A name holding a NUL is refused, as no file can have it. A link is
// followed, and the file it names replaced (the link kept), only when the
// link belongs to the user running the program; another's link is refused
// ("it is a link that belongs to another user") and both are left alone.
// The new file keeps the old one's owner, group and permissions where the
// system lets this process give them. unsynced skips the sync, for scratch
// output that need not outlive a crash of the system.
enum class durability { synced, unsynced };
bool replace_file(const QString& path, const QByteArray& data, QString& reason,
                  durability durable = durability::synced);

// The file that path names, as a key that every name of it shares: its
// device and inode when it exists (through links, hard links, "..");
// otherwise the canonical path of the directory a replace would create it
// in, followed by its name. With dirs, the directories resolved are kept
// there and not resolved again (for a batch of many names checked at once).
QByteArray file_key(const QString& path, QHash<QByteArray, QByteArray>* dirs = nullptr);

// The call that makes a written file's data durable: fdatasync unless a test
// puts another in its place (nullptr puts fdatasync back). It returns 0, or
// -1 with errno set.
using sync_function = int (*)(int fd);
void set_sync_function(sync_function sync);

}  // namespace platform
