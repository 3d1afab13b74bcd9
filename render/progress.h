// The one hook a pass calls while it works: the window serves its event
// loop there, and either caller says whether the pass goes on.
#pragma once

namespace render {

class progress {
 public:
  virtual ~progress() = default;
  // Called at the start of every row, and by the classic pass at every text
  // pixel. false: the pass finishes the pixel it is on and returns stopped.
  virtual bool serve() = 0;
};

// For callers with no event loop: every pass runs to its end.
class no_progress final : public progress {
 public:
  bool serve() override { return true; }
};

}  // namespace render
