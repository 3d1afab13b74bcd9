// Writes that fail as they do on a full disk or in a directory the user may
// not write, for the tests that nothing is lost when they do.
//
// full_disk: while it lives, no file of this process (or of a program it
// starts) can grow past a few bytes; a write beyond fails with EFBIG, as
// with ENOSPC on a full disk. SIGXFSZ is ignored in this process, so that
// the writer sees the error instead of dying, but a program started through
// start_program (or with default_signals) gets the signal's default back:
// that it ignores the signal itself is part of what is tested. Only the
// soft limit is lowered, so it can be raised again without privileges.
//
// unwritable_dir: while it lives, dir can be read but no file can be
// created in it. The superuser writes anywhere by its capability to
// override file permissions, so under it this thread drops that capability
// for the time, and a program it starts meanwhile (through start_program)
// starts without it. No identity changes, so the test runs wherever the
// clone lives, however closed its directories are.
#pragma once

#include <csignal>

#include <spawn.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace write_failure {

class full_disk {
 public:
  explicit full_disk(rlim_t bytes = 16) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit low = old_;
    low.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~full_disk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  full_disk(const full_disk&) = delete;
  full_disk& operator=(const full_disk&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

// Whether this thread may override file permissions; true when the change
// took.
inline bool set_permission_override(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    const auto bit = 1u << (cap % 32);
    if (on)
      data[cap / 32].effective |= bit;
    else
      data[cap / 32].effective &= ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

inline bool& override_dropped() {
  static bool dropped = false;
  return dropped;
}

// Makes a program that p starts keep the permissions as this thread does:
// while the override is dropped, the child drops it from the capabilities
// any program it runs may have, between fork and exec. SIGXFSZ is put back
// to its default (see full_disk).
inline void start_program(QProcess& p) {
  p.setChildProcessModifier([] {
    std::signal(SIGXFSZ, SIG_DFL);
    if (!override_dropped()) return;
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  });
}

// For posix_spawn: the signals full_disk ignores, at their default in the
// program started.
inline void default_signals(posix_spawnattr_t& attributes) {
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

class unwritable_dir {
 public:
  explicit unwritable_dir(const QString& dir) : dir_(dir.toLocal8Bit()) {
    stat(dir_.constData(), &old_);
    EXPECT_EQ(chmod(dir_.constData(), 0555), 0);
    if (geteuid() == 0) {
      EXPECT_TRUE(set_permission_override(false));
      override_dropped() = true;
    }
  }
  ~unwritable_dir() {
    if (override_dropped()) {
      set_permission_override(true);
      override_dropped() = false;
    }
    chmod(dir_.constData(), old_.st_mode & 07777);
  }
  unwritable_dir(const unwritable_dir&) = delete;
  unwritable_dir& operator=(const unwritable_dir&) = delete;

 private:
  QByteArray dir_;
  struct stat old_ {};
};

}  // namespace write_failure
