/*
 * Appends timestamped lines to a log whose file is opened at most once, on the first event; with
 * no name or a failed open, each call returns without writing.
 */
#include "app/render_log.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include <QByteArray>

namespace {

struct closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* log_file() {
  // The static's initialiser runs once, so a failed open is not tried again.
  static const std::unique_ptr<std::FILE, closer> file = []() -> std::unique_ptr<std::FILE, closer> {
    const QByteArray name = qgetenv("TITLORA_RENDER_LOG");
    if (name.isEmpty()) return nullptr;
    return std::unique_ptr<std::FILE, closer>(std::fopen(name.constData(), "a"));
  }();
  return file.get();
}

}  // namespace

void log_render_event(const char* what, const QString& detail) {
  std::FILE* f = log_file();
  if (!f) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::fprintf(f, "%s %lld %s\n", what, static_cast<long long>(us), detail.toUtf8().constData());
  std::fflush(f);
}
