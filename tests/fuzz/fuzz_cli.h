// What the harnesses of titlora-render share (they link the command line's
// library, which fuzz_support does not).
#pragma once

#include <QImage>
#include <QStringList>

#include "cli/headless.h"
#include "cli/options.h"
#include "platform/error.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// Whether the renderer takes a picture of size s: each side 1 to
// cli::max_side, at most cli::max_pixels in all.
inline bool acceptable(QSize s) {
  return s.width() >= 1 && s.height() >= 1 && s.width() <= cli::max_side && s.height() <= cli::max_side &&
         qint64(s.width()) * s.height() <= cli::max_pixels;
}

// The picture titlora-render makes of args on threads threads; a null image
// when it is refused with platform::error.
inline QImage render_with_threads(const QStringList& args, int threads) {
  cli::render_options o = cli::parse_options(args + QStringList{"--threads", QString::number(threads)});
  settings::settings_values values;
  cli::load_effective_settings(o, values);
  try {
    return cli::render_title(o, values);
  } catch (const platform::error&) {
    return {};
  }
}

// The render of args on 1 and on 3 threads, which must be refused alike or
// give the same bytes; a null image when refused.
inline QImage render_on_one_and_three_threads(const QStringList& args) {
  const QImage one = render_with_threads(args, 1), three = render_with_threads(args, 3);
  require(one.isNull() == three.isNull(), "refused with one thread count and not the other");
  require(one == three && one.format() == three.format(), "1 and 3 threads give other bytes");
  return one;
}

// The render of args on 1 and 3 threads, alike, and, unless it is refused,
// a picture of size; otherwise fails with what.
inline void require_render_of_size(const QStringList& args, QSize size, const char* what) {
  const QImage one = render_on_one_and_three_threads(args);
  if (!one.isNull()) require(one.size() == size, what);
}

}  // namespace fuzz
