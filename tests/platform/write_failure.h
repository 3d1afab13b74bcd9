// Writes that fail as they do on a full disk or in a directory the user may
// not write, for the tests that nothing is lost when they do.
//
// t_full_disk: while it lives, no file of this process (or of a program it
// starts) can grow past a few bytes; a write beyond fails with EFBIG, as
// with ENOSPC on a full disk, and SIGXFSZ is ignored so that the writer sees
// the error instead of dying. Only the soft limit is lowered, so it can be
// raised again without privileges.
//
// t_unwritable_dir: while it lives, dir can be read but no file can be
// created in it. The superuser writes anywhere, so under it the process
// takes the identity of "nobody" (uid and gid 65534) for the time, and dir
// and its parent are opened to others for reading.
#pragma once

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace write_failure {

class t_full_disk {
 public:
  explicit t_full_disk(rlim_t bytes = 16) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit low = old_;
    low.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~t_full_disk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  t_full_disk(const t_full_disk&) = delete;
  t_full_disk& operator=(const t_full_disk&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

class t_unwritable_dir {
 public:
  explicit t_unwritable_dir(const QString& dir)
      : dir_(dir.toLocal8Bit()), parent_(QFileInfo(dir).absolutePath().toLocal8Bit()) {
    stat(dir_.constData(), &old_);
    stat(parent_.constData(), &old_parent_);
    EXPECT_EQ(chmod(dir_.constData(), 0555), 0);
    if (geteuid() == 0) {
      // "nobody" must reach the directory to find it locked.
      EXPECT_EQ(chmod(parent_.constData(), (old_parent_.st_mode & 07777) | 0005), 0);
      // Real and effective ids both, so that a program started meanwhile
      // runs as "nobody" too; the saved ids keep the way back.
      EXPECT_EQ(setresgid(nobody, nobody, 0), 0);
      EXPECT_EQ(setresuid(nobody, nobody, 0), 0);
      as_nobody_ = true;
    }
  }
  ~t_unwritable_dir() {
    if (as_nobody_) {
      setresuid(0, 0, 0);
      setresgid(0, 0, 0);
      chmod(parent_.constData(), old_parent_.st_mode & 07777);
    }
    chmod(dir_.constData(), old_.st_mode & 07777);
  }
  t_unwritable_dir(const t_unwritable_dir&) = delete;
  t_unwritable_dir& operator=(const t_unwritable_dir&) = delete;

 private:
  static constexpr uid_t nobody = 65534;
  QByteArray dir_, parent_;
  struct stat old_ {}, old_parent_ {};
  bool as_nobody_ = false;
};

}  // namespace write_failure
