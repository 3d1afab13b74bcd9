// The rows' sharing among threads (render/style/rows.h): every row once,
// progress served on the calling thread before each row, done told in
// order, a stop leaving exactly the rows before it done, a row's exception
// thrown again.
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/style/rows.h"
#include "render/style_fixture.h"

namespace {

using render::style::for_each_row;

struct run_record {
  std::vector<std::atomic<int>> runs;
  std::vector<int> dones;
  explicit run_record(int rows) : runs(std::size_t(rows)) {}
};

TEST(StyleRows, EveryRowOnceWhateverTheThreadsAndStopsWhereProgressSays) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int threads : {1, 2, 3, 8, 15}) {
    for (int rows : {0, 1, 7, 100, 1000}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << rows << " rows");
      // As far as it goes: every row once, done() rising to the end.
      {
        run_record r(rows);
        fixture::counting_progress all;
        const bool whole = for_each_row(
            rows, threads, all, [&](int y) { r.runs[std::size_t(y)]++; },
            [&](int end) {
              EXPECT_EQ(std::this_thread::get_id(), caller);
              r.dones.push_back(end);
            });
        EXPECT_TRUE(whole);
        EXPECT_EQ(all.served, rows);
        for (int y = 0; y < rows; ++y) EXPECT_EQ(r.runs[std::size_t(y)].load(), 1) << y;
        for (std::size_t i = 1; i < r.dones.size(); ++i) EXPECT_LT(r.dones[i - 1], r.dones[i]);
        if (rows > 0) EXPECT_EQ(r.dones.back(), rows);
      }
      // Refusing the row at `allowed`: the rows before it done, no other.
      for (int allowed : {0, rows / 3, rows - 1}) {
        if (allowed < 0 || allowed >= rows) continue;
        run_record r(rows);
        fixture::counting_progress stop(allowed);
        EXPECT_FALSE(for_each_row(rows, threads, stop, [&](int y) { r.runs[std::size_t(y)]++; },
                                  [&](int end) { r.dones.push_back(end); }));
        for (int y = 0; y < rows; ++y) EXPECT_EQ(r.runs[std::size_t(y)].load(), y < allowed ? 1 : 0) << y;
        if (!r.dones.empty()) EXPECT_EQ(r.dones.back(), allowed);
      }
    }
  }
}

TEST(StyleRows, ARowsExceptionIsThrownAgainOnTheCallingThread) {
  for (int threads : {1, 4}) {
    fixture::counting_progress p;
    EXPECT_THROW(for_each_row(500, threads, p,
                              [](int y) {
                                if (y == 123) throw std::runtime_error("row");
                              }),
                 std::runtime_error);
  }
}

}  // namespace
