// The render server's time limit reaches every step of a render: the
// strip's sizing, each line of text drawn, the outline, the pass and the
// encoding. A progress that stops at its n-th check, for every n, stands
// in for the clock.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "cli/serve_request.h"

namespace {

// Answers true until the check numbered stop_at (counting from 1), then
// false; counts what is asked after that.
class stopping_progress final : public render::progress {
 public:
  explicit stopping_progress(int stop_at) : stop_at_(stop_at) {}
  bool serve() override { return answer(false); }
  bool serve_now() override { return answer(true); }
  int checks = 0;       // serve_now() calls, up to and with the stop
  int rows = 0;         // serve() calls before the stop
  int after_stop = 0;   // calls of either after the stop

 private:
  bool answer(bool now) {
    if (stopped_) return ++after_stop, false;
    if (!now) return ++rows, true;
    stopped_ = ++checks == stop_at_;
    return !stopped_;
  }
  int stop_at_;
  bool stopped_ = false;
};

// The request of a body, as the server reads it, its render on one thread.
std::unique_ptr<cli::render_request> request_of(const char* body) {
  auto r = std::make_unique<cli::render_request>();
  cli::request_from_body(body, 1, *r);
  return r;
}

const char* const timed_out = "the title takes longer to render than the server's limit of 2.5 s (--request-timeout)";

}  // namespace

// Stopped at any of its checks, a render answers 504 in the server's words
// and asks nothing more: each step looks at the clock before it starts.
TEST(ServeDeadline, EveryCheckOfARenderStopsItAt504) {
  for (const char* body : {
           // The classic pass: the ink probe, the source raster, the pass,
           // a PNG of several runs of rows.
           R"({"text": "Deadline", "set": {"Font Params/Size": "80"}})",
           // The style pass over three lines: each line of the probe, the
           // outline, the pass.
           R"({"text": "One\nTwo\nThree", "set": {"Style Params/Stroke 1 Width": "3"}})",
           R"({"text": "Small", "format": "bmp", "scale": 2})",
       }) {
    SCOPED_TRACE(body);
    stopping_progress never(0);
    const cli::render_outcome done = cli::render_request_now(*request_of(body), never, 2.5);
    ASSERT_EQ(done.status, 200) << done.error.toStdString();
    ASSERT_GE(never.checks, 4);
    for (int n = 1; n <= never.checks; ++n) {
      SCOPED_TRACE(n);
      stopping_progress stop(n);
      const cli::render_outcome o = cli::render_request_now(*request_of(body), stop, 2.5);
      EXPECT_EQ(o.status, 504);
      EXPECT_TRUE(o.bytes.isEmpty());
      EXPECT_TRUE(o.error.startsWith(timed_out)) << o.error.toStdString();
      EXPECT_EQ(stop.after_stop, 0);
    }
  }
}

// A deadline already past when the worker starts: nothing is drawn.
TEST(ServeDeadline, APastDeadlineRendersNothing) {
  render::deadline_progress past(std::chrono::steady_clock::now() - std::chrono::seconds(1));
  const cli::render_outcome o = cli::render_request_now(*request_of(R"({"text": "Late"})"), past, 2.5);
  EXPECT_EQ(o.status, 504);
  EXPECT_TRUE(o.error.startsWith(timed_out)) << o.error.toStdString();
  EXPECT_TRUE(past.passed());
}

// A title whose text alone is wider than any strip is refused before its
// letters are drawn to find their ink: no row of a probe or a pass is
// served. (Drawing 1023 large letters in one line took Qt 10 s.)
TEST(ServeDeadline, AStripTooLargeIsRefusedBeforeAnythingIsDrawn) {
  for (const char* body : {R"({"text": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                               "set": {"Font Params/Size": "400"}})",
                           R"({"text": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                               "set": {"Font Params/Size": "60"}, "scale": 8})"}) {
    SCOPED_TRACE(body);
    stopping_progress p(0);
    const cli::render_outcome o = cli::render_request_now(*request_of(body), p, 2.5);
    EXPECT_EQ(o.status, 413);
    EXPECT_TRUE(o.error.contains("that can be rendered")) << o.error.toStdString();
    EXPECT_EQ(p.rows, 0);
  }
}
