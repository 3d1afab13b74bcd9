// The render server's counts, for GET /metrics in Prometheus's text
// format: requests answered by status, the render time as a histogram,
// and what is in flight now.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace cli {

class server_metrics {
 public:
  // An answer with status was written.
  void answered(int status);
  // One render (and its encoding) took seconds.
  void rendered(double seconds);

  // The requests a handler runs now.
  std::atomic<int> in_flight{0};

  struct gauges {
    int queued = 0, rendering = 0, connections = 0;
  };
  // The text of every metric, the gauges as given.
  std::string text(const gauges& now) const;

  // The upper bounds of the histogram's buckets, in seconds.
  static constexpr std::array<double, 14> bounds = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
                                                    0.1,    0.2,   0.5,   1,     2,    5,    10};

 private:
  mutable std::mutex m_;
  std::map<int, std::uint64_t> by_status_;
  std::array<std::uint64_t, bounds.size() + 1> buckets_{};  // the last: beyond every bound
  double sum_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace cli
