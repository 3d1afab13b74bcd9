// Rows split into bands that run on threads of their own.
//
// A band is a run of whole rows; band b of n covers rows
// [rows * b / n, rows * (b + 1) / n). Whatever a band computes must not
// depend on where the bands begin: every pass that uses them gives the same
// bytes for any number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The number of threads "every core" means here: at least 1.
inline int every_core() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The threads worth starting for work over pixels: one for every quarter of
// a million or so, since a thread costs about what that much work does; at
// most wanted, at least 1.
inline int threads_for(std::int64_t pixels, int wanted) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels >> 18, 1, std::max(wanted, 1)));
}

struct band {
  int index, first_row, end_row;  // rows [first_row, end_row)
};

// The bands of rows for threads threads: never more bands than rows, and
// at least one.
inline std::vector<band> bands_of(int rows, int threads) {
  const int n = std::clamp(threads, 1, std::max(rows, 1));
  std::vector<band> v;
  for (int b = 0; b < n; ++b)
    v.push_back({b, int(std::int64_t(rows) * b / n), int(std::int64_t(rows) * (b + 1) / n)});
  return v;
}

// Runs work(band) for every band, each on a thread of its own but the first,
// which runs on the calling thread; returns when all are done. Bands whose
// thread the system will not make (a limit of processes or of memory) run
// on the calling thread too: the bytes are the same. An exception from any
// band is thrown again here, the first band's first.
template <class F>
void run_bands(const std::vector<band>& bands, F&& work) {
  if (bands.size() == 1) {
    work(bands.front());
    return;
  }
  std::vector<std::exception_ptr> errors(bands.size());
  const auto run = [&](std::size_t i) {
    try {
      work(bands[i]);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(bands.size() - 1);
  std::size_t started = 1;
  try {
    for (; started < bands.size(); ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
  }
  run(0);
  for (std::size_t i = started; i < bands.size(); ++i) run(i);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace platform
