#include "platform/save_file.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include "platform/error.h"
#include "platform/local_file.h"

namespace platform {

namespace {

sync_function current_sync = nullptr;

// When this process started, to the second: a temporary file of this
// process's id made before then is another process's.
const std::time_t process_start = std::time(nullptr);

QString system_reason(int e) { return system_words(e); }

// The file a chain of links ends at: the path itself when it is no link,
// or when the chain does not end within a sane depth. A link is followed
// only when it belongs to the user running the program, the rule the
// system applies to links in shared directories such as /tmp: a link that
// someone else planted there must not turn a save into a write to a file
// of theirs choosing. Any other link gives nothing.
std::optional<QByteArray> follow_own_links(const QByteArray& path, bool any_owner = false) {
  QByteArray at = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat link {};
    if (::lstat(at.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return at;
    if (!any_owner && link.st_uid != geteuid()) return std::nullopt;
    char target[4096];
    const ssize_t n = readlink(at.constData(), target, sizeof target);
    if (n < 0 || n == ssize_t(sizeof target)) return at;
    QByteArray next(target, n);
    if (!next.startsWith('/')) {
      const qsizetype slash = at.lastIndexOf('/');
      if (slash >= 0) next.prepend(at.left(slash + 1));
    }
    at = next;
  }
  return path;
}

QString not_regular(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? QStringLiteral("it is a directory") : QStringLiteral("it is not a regular file");
}

struct temp_place {
  QByteArray dir;     // with its slash at the end, or empty for "."
  QByteArray prefix;  // ".<name>." cut to fit
};

temp_place place_of(const QByteArray& file) {
  const qsizetype slash = file.lastIndexOf('/');
  QByteArray name = file.mid(slash + 1);
  // The pid, a counter and the ending take at most 28 bytes of the 255 that
  // a name may have.
  if (name.size() > 200) name.truncate(200);
  return {slash < 0 ? QByteArray() : file.left(slash + 1), '.' + name + '.'};
}

// "<pid>.<n>.tmp" gives pid; anything else gives 0.
pid_t pid_of_leftover(const QByteArray& rest) {
  const QList<QByteArray> parts = rest.split('.');
  if (parts.size() != 3 || parts[2] != "tmp") return 0;
  bool ok_pid = false, ok_n = false;
  const qlonglong pid = parts[0].toLongLong(&ok_pid);
  parts[1].toULongLong(&ok_n);
  return ok_pid && ok_n && pid > 0 && pid == pid_t(pid) ? pid_t(pid) : 0;
}

// The names in dir that may be temporary files (".<name>.<pid>.<n>.tmp"),
// read once in this process: a batch that saves thousands of pictures into
// one directory would otherwise read all of it for every picture, in time
// that grows with the square of their number, every save waiting for the
// directory while another reads it. A leftover of a process killed after
// the reading is removed by the next process that saves there. Call with
// candidates_lock held.
std::mutex candidates_lock;
std::vector<QByteArray>& leftover_candidates(const QByteArray& dir) {
  static std::map<QByteArray, std::vector<QByteArray>> listed;
  const auto found = listed.find(dir);
  if (found != listed.end()) return found->second;
  std::vector<QByteArray>& names = listed[dir];
  if (DIR* d = opendir(dir.isEmpty() ? "." : dir.constData())) {
    while (const dirent* e = readdir(d)) {
      const QByteArray name(e->d_name);
      if (name.startsWith('.') && name.endsWith(".tmp")) names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// Removes the temporary files of earlier replaces of this file that a kill
// left behind. A process that may not be signalled (another user's) counts
// as running.
void remove_leftovers(const temp_place& place) {
  const std::lock_guard<std::mutex> lock(candidates_lock);
  std::vector<QByteArray>& names = leftover_candidates(place.dir);
  std::erase_if(names, [&](const QByteArray& name) {
    if (!name.startsWith(place.prefix)) return false;
    const pid_t pid = pid_of_leftover(name.mid(place.prefix.size()));
    if (pid == 0) return false;
    const QByteArray path = place.dir + name;
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const bool gone = pid == getpid() ? st.st_mtime < process_start : kill(pid, 0) != 0 && errno == ESRCH;
    if (gone) unlink(path.constData());
    return gone;
  });
}

bool write_all(int fd, const QByteArray& data, int& error) {
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no error of its own.
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

void set_sync_function(sync_function sync) { current_sync = sync; }

bool replace_file(const QString& path, const QByteArray& data, QString& reason, durability durable) {
  if (reason = unusable_file_name(path); !reason.isEmpty()) return false;
  const QByteArray name = local_file_name(path);
  // The system's own view first: a link to a pipe, such as /dev/stdout,
  // ends in no name of the file system that could be followed.
  struct stat given {};
  if (::stat(name.constData(), &given) == 0 && !S_ISREG(given.st_mode)) {
    reason = not_regular(given);
    return false;
  }
  const std::optional<QByteArray> followed = follow_own_links(name);
  if (!followed) {
    reason = QStringLiteral("it is a link that belongs to another user");
    return false;
  }
  const QByteArray& target = *followed;
  // The new file would take the place of a directory's entry, a device or
  // a pipe, rather than write into it.
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    reason = not_regular(old);
    return false;
  }
  // A file marked read-only is not replaced either, as it would not be
  // written in place.
  if (exists && ::access(target.constData(), W_OK) != 0) {
    reason = system_reason(errno);
    return false;
  }
  const temp_place place = place_of(target);
  remove_leftovers(place);

  // Jobs on several threads save at once.
  static std::atomic<unsigned> counter = 0;
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = place.dir + place.prefix + QByteArray::number(qlonglong(getpid())) + '.' +
                QByteArray::number(++counter) + ".tmp";
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = system_reason(errno);
    return false;
  }
  int error = 0;
  // The new file keeps the old one's owner, group and permissions (the
  // superuser saving a user's file must not take it from them); a new one
  // is the writer's, with the umask's permissions. Who may not give a file
  // away keeps what the system allows: the group when it is one of theirs.
  if (exists && (old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!fchown(fd, uid_t(-1), old.st_gid);
  // After the owner, which clears the set-user and set-group bits.
  bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0 || (error = errno, false);
  ok = ok && write_all(fd, data, error);
  if (ok && durable == durability::synced && (current_sync ? current_sync(fd) : fdatasync(fd)) != 0) {
    error = errno;
    ok = false;
  }
  // A file system may report a failed write only when the file is closed.
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.constData());
    reason = system_reason(error);
  }
  return ok;
}

QByteArray file_key(const QString& path, QHash<QByteArray, QByteArray>* dirs) {
  const QByteArray name = local_file_name(path);
  const auto inode = [](const struct stat& st) {
    return "@" + QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
  };
  // One call for a file or for nothing at all; a link is followed.
  struct stat st {};
  const bool there = !path.contains(QChar(0)) && ::lstat(name.constData(), &st) == 0;
  if (there && !S_ISLNK(st.st_mode)) return inode(st);
  if (there && ::stat(name.constData(), &st) == 0) return inode(st);
  // Not there yet: the place a replace would create it.
  const QByteArray target = there ? follow_own_links(name, true).value_or(name) : name;
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  if (dirs)
    if (const auto known = dirs->constFind(dir); known != dirs->cend()) return *known + '/' + target.mid(slash + 1);
  char* real = ::realpath(dir.constData(), nullptr);
  const QByteArray resolved = real ? QByteArray(real) : dir;
  std::free(real);
  if (dirs) dirs->insert(dir, resolved);
  return resolved + '/' + target.mid(slash + 1);
}

}  // namespace platform
