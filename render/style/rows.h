// Work over rows whose each row depends on nothing another row of the same
// stage writes, on one thread or on several, with the same results.
//
// Progress is served on the calling thread only, once before each row: with
// one thread just before the row, with more for each row of a block of rows
// before the block is shared out in bands (platform/bands.h). When serve()
// says false, the rows before the refused one are done and no other. done(end)
// is told, on the calling thread, each time the rows before end are all
// done: after each row with one thread, after each block with more.
#pragma once

#include <algorithm>

#include "platform/bands.h"
#include "render/progress.h"

namespace render::style {

struct no_rows_done {
  void operator()(int) const {}
};

// Runs row(y) for y in [0, rows); false when progress said stop.
template <class F, class D = no_rows_done>
bool for_each_row(int rows, int threads, progress& p, F&& row, D&& done = {}) {
  if (threads <= 1) {
    for (int y = 0; y < rows; ++y) {
      if (!p.serve()) return false;
      row(y);
      done(y + 1);
    }
    return true;
  }
  // Blocks of a few rows a thread: progress is served often enough, and
  // each band is long enough to be worth a thread.
  const int block = 16 * threads;
  for (int y0 = 0; y0 < rows; y0 += block) {
    const int y1 = std::min(rows, y0 + block);
    int end = y0;
    while (end < y1 && p.serve()) ++end;
    platform::run_bands(platform::bands_of(end - y0, threads), [&](const platform::band& b) {
      for (int y = y0 + b.first_row; y < y0 + b.end_row; ++y) row(y);
    });
    done(end);
    if (end < y1) return false;
  }
  return true;
}

}  // namespace render::style
