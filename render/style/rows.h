// Work over rows whose each row depends on nothing another row of the same
// stage writes, on one thread or on several, with the same results.
//
// Progress is served on the calling thread only, once before each row: with
// one thread just before the row, with more for each row of a block of rows
// before the block is opened to the threads. When serve() says false, the
// rows before the refused one are done and no other. done(end) is told, on
// the calling thread, each time the rows before end are all done: after
// each row with one thread, after each block with more.
//
// With more threads they are lent once for the whole stage (row_threads.h),
// and each takes the next row not yet taken (the calling thread too): rows cost
// very unequal times (a row across the letters' edges against one of
// background), so fixed bands would wait for the slowest. Which thread does
// a row never changes what the row computes.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

#include "render/progress.h"
#include "render/style/row_threads.h"

namespace render::style {

struct no_rows_done {
  void operator()(int) const {}
};

namespace detail {

// The rows a crew of threads shares: those before open() may be taken,
// one at a time, in order.
class row_crew {
 public:
  // Rows [taken, open) are there to take.
  void open(int end) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      open_.store(end, std::memory_order_release);
    }
    wake_.notify_all();
  }
  void close() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      closed_ = true;
    }
    wake_.notify_all();
  }
  // The next open row, or -1 when none is open now.
  int take() {
    const int end = open_.load(std::memory_order_acquire);
    int y = next_.load(std::memory_order_relaxed);
    while (y < end && !next_.compare_exchange_weak(y, y + 1, std::memory_order_relaxed)) {
    }
    return y < end ? y : -1;
  }
  // The next open row, waiting for one; -1 once closed with none left.
  int wait_and_take() {
    for (;;) {
      const int y = take();
      if (y >= 0) return y;
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [&] {
        return closed_ || next_.load(std::memory_order_relaxed) < open_.load(std::memory_order_relaxed);
      });
      if (closed_ && next_.load(std::memory_order_relaxed) >= open_.load(std::memory_order_relaxed)) return -1;
    }
  }
  // A row is done (or failed: err), whichever thread did it.
  void finished(std::exception_ptr err = nullptr) {
    if (err) {
      std::lock_guard<std::mutex> hold(lock_);
      if (!error_) error_ = err;
    }
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == open_.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> hold(lock_);
      idle_.notify_all();
    }
  }
  // Waits until every row before end is done.
  void wait_done(int end) {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [&] { return finished_.load(std::memory_order_acquire) >= end; });
  }
  std::exception_ptr error() {
    std::lock_guard<std::mutex> hold(lock_);
    return error_;
  }

 private:
  std::atomic<int> next_{0}, open_{0}, finished_{0};
  std::mutex lock_;
  std::condition_variable wake_, idle_;
  bool closed_ = false;
  std::exception_ptr error_;
};

}  // namespace detail

// Runs row(y) for y in [0, rows); false when progress said stop. An
// exception from a row is thrown again here once every thread has stopped.
template <class F, class D = no_rows_done>
bool for_each_row(int rows, int threads, progress& p, F&& row, D&& done = {}) {
  threads = std::clamp(threads, 1, std::max(rows, 1));
  if (threads <= 1) {
    for (int y = 0; y < rows; ++y) {
      if (!p.serve()) return false;
      row(y);
      done(y + 1);
    }
    return true;
  }
  detail::row_crew crew;
  const auto run = [&](int y) {
    try {
      row(y);
      crew.finished();
    } catch (...) {
      crew.finished(std::current_exception());
    }
  };
  const std::function<void()> work = [&] {
    for (int y; (y = crew.wait_and_take()) >= 0;) run(y);
  };
  // Threads the system will not make (a limit of processes or of memory)
  // leave their rows to the others: the bytes are the same.
  row_threads::lent crew_threads;
  row_threads::lend(threads - 1, work, crew_threads);
  // Blocks of a few rows a thread: progress is served often enough, and
  // each block is long enough to keep the threads busy.
  const int block = 16 * threads;
  bool whole = true;
  for (int y0 = 0; y0 < rows; y0 += block) {
    const int y1 = std::min(rows, y0 + block);
    int end = y0;
    while (end < y1 && p.serve()) ++end;
    crew.open(end);
    for (int y; (y = crew.take()) >= 0;) run(y);
    crew.wait_done(end);
    if (crew.error()) break;
    done(end);
    if (end < y1) {
      whole = false;
      break;
    }
  }
  crew.close();
  crew_threads.wait();
  if (const std::exception_ptr e = crew.error()) std::rethrow_exception(e);
  return whole;
}

// Runs task(i) for i in [0, tasks) on up to threads threads, each taking
// the next task not yet taken; no progress. An exception from a task is
// thrown again here once every thread has stopped.
template <class F>
void for_each_task(int tasks, int threads, F&& task) {
  threads = std::clamp(threads, 1, std::max(tasks, 1));
  if (threads <= 1) {
    for (int i = 0; i < tasks; ++i) task(i);
    return;
  }
  detail::row_crew crew;
  crew.open(tasks);
  crew.close();
  const std::function<void()> work = [&] {
    for (int i; (i = crew.take()) >= 0;) {
      try {
        task(i);
        crew.finished();
      } catch (...) {
        crew.finished(std::current_exception());
      }
    }
  };
  row_threads::lent crew_threads;
  row_threads::lend(threads - 1, work, crew_threads);
  work();
  crew_threads.wait();
  if (const std::exception_ptr e = crew.error()) std::rethrow_exception(e);
}

}  // namespace render::style
