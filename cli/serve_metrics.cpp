/*
 * Keeps counts of answers and render times under one mutex and writes them out as text. A render
 * time goes into a single bucket on arrival; the running totals are made only in text(). in_flight
 * is an atomic outside the mutex, and the other gauges come from the caller.
 */
#include "cli/serve_metrics.h"

#include <cstdio>

namespace cli {

void server_metrics::answered(int status) {
  const std::lock_guard<std::mutex> lock(m_);
  ++by_status_[status];
}

void server_metrics::rendered(double seconds) {
  // A time equal to a bound stays in that bound's bucket: 0.002 gives i = 2, 0.003 gives i = 3,
  // and 12 passes every bound and gives i = 14, the extra last bucket.
  std::size_t i = 0;
  while (i < bounds.size() && seconds > bounds[i]) ++i;
  const std::lock_guard<std::mutex> lock(m_);
  ++buckets_[i];
  sum_ += seconds;
  ++count_;
}

std::string server_metrics::text(const gauges& now) const {
  std::string out;
  char line[160];
  const auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  const std::lock_guard<std::mutex> lock(m_);
  out += "# HELP titlora_requests_total Requests answered, by HTTP status.\n"
         "# TYPE titlora_requests_total counter\n";
  for (const auto& [status, n] : by_status_)
    add("titlora_requests_total{status=\"%d\"} %llu\n", status, static_cast<unsigned long long>(n));
  out += "# HELP titlora_render_seconds Time to render and encode one title.\n"
         "# TYPE titlora_render_seconds histogram\n";
  std::uint64_t below = 0;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    // Prometheus buckets are cumulative: stored counts 1, 0, 2 are written as 1, 1, 3.
    below += buckets_[i];
    add("titlora_render_seconds_bucket{le=\"%g\"} %llu\n", bounds[i], static_cast<unsigned long long>(below));
  }
  // The extra bucket is not added to below; count_ includes it, since rendered() raises both under
  // one lock.
  add("titlora_render_seconds_bucket{le=\"+Inf\"} %llu\n", static_cast<unsigned long long>(count_));
  add("titlora_render_seconds_sum %.6f\n", sum_);
  add("titlora_render_seconds_count %llu\n", static_cast<unsigned long long>(count_));
  out += "# HELP titlora_requests_in_flight Requests being answered now.\n"
         "# TYPE titlora_requests_in_flight gauge\n";
  add("titlora_requests_in_flight %d\n", in_flight.load());
  out += "# HELP titlora_renders_queued Renders waiting for a worker.\n"
         "# TYPE titlora_renders_queued gauge\n";
  add("titlora_renders_queued %d\n", now.queued);
  out += "# HELP titlora_renders_running Renders on a worker now.\n"
         "# TYPE titlora_renders_running gauge\n";
  add("titlora_renders_running %d\n", now.rendering);
  out += "# HELP titlora_connections_open Client connections open now.\n"
         "# TYPE titlora_connections_open gauge\n";
  add("titlora_connections_open %d\n", now.connections);
  return out;
}

}  // namespace cli
