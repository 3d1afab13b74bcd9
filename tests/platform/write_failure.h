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
// takes the identity of "nobody" (effective uid and gid 65534) for the
// time, and dir is opened to others for reading.
#pragma once

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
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
  explicit t_unwritable_dir(const QString& dir) : dir_(dir.toLocal8Bit()) {
    stat(dir_.constData(), &old_);
    EXPECT_EQ(chmod(dir_.constData(), 0555), 0);
    if (geteuid() == 0) {
      EXPECT_EQ(setegid(nobody), 0);
      EXPECT_EQ(seteuid(nobody), 0);
      as_nobody_ = true;
    }
  }
  ~t_unwritable_dir() {
    if (as_nobody_) {
      seteuid(0);
      setegid(0);
    }
    chmod(dir_.constData(), old_.st_mode & 07777);
  }
  t_unwritable_dir(const t_unwritable_dir&) = delete;
  t_unwritable_dir& operator=(const t_unwritable_dir&) = delete;

 private:
  static constexpr uid_t nobody = 65534;
  QByteArray dir_;
  struct stat old_ {};
  bool as_nobody_ = false;
};

}  // namespace write_failure
