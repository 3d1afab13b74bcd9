// The one hook a pass calls while it works: the window serves its event
// loop there, and either caller says whether the pass goes on.
#pragma once

#include <atomic>
#include <chrono>

namespace render {

class progress {
 public:
  virtual ~progress() = default;
  // Called at the start of every row, and by the classic pass at every text
  // pixel. false: the pass finishes the pixel it is on and returns stopped.
  virtual bool serve() = 0;
  // Called between the steps of a render outside the passes (the strip's
  // sizing, each line of text drawn, the outline, the encoding), each of
  // which may be long: the answer is wanted at once. false: the caller
  // stops before its next step.
  virtual bool serve_now() { return serve(); }
};

// For callers with no event loop: every pass runs to its end.
class no_progress final : public progress {
 public:
  bool serve() override { return true; }
};

// Stops the render once a moment has passed: the render server's limit on
// the time one title may take. serve() reads the clock every 64th call, so
// that a pass that serves at every pixel pays for it about once a row;
// serve_now() reads it every time, and may be called from any thread.
class deadline_progress final : public progress {
 public:
  explicit deadline_progress(std::chrono::steady_clock::time_point deadline) : deadline_(deadline) {}
  bool serve() override {
    if (passed_) return false;
    if ((calls_++ & 63) == 0) return serve_now();
    return true;
  }
  bool serve_now() override {
    if (!passed_ && std::chrono::steady_clock::now() >= deadline_) passed_ = true;
    return !passed_;
  }
  bool passed() const { return passed_; }

 private:
  std::chrono::steady_clock::time_point deadline_;
  unsigned calls_ = 0;
  std::atomic<bool> passed_ = false;
};

}  // namespace render
