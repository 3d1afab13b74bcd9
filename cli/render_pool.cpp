/*
 * Starts submitted work on a fixed set of threads in the order it came; one mutex guards the
 * queue, the running count and the closing flag, and the work itself runs unlocked.
 */
#include "cli/render_pool.h"

namespace cli {

render_pool::render_pool(int workers, int queue) : most_(std::size_t(queue)) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

render_pool::~render_pool() {
  {
    const std::lock_guard<std::mutex> lock(m_);
    closing_ = true;
  }
  more_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool render_pool::submit(std::function<void()> work) {
  {
    const std::lock_guard<std::mutex> lock(m_);
    // Idle workers add room: with 4 workers, 1 running and most_ at 16, 19 may be queued.
    if (queue_.size() >= most_ + std::size_t(int(workers_.size()) - running_)) return false;
    queue_.push_back(std::move(work));
  }
  more_.notify_one();
  return true;
}

int render_pool::waiting() const {
  const std::lock_guard<std::mutex> lock(m_);
  return int(queue_.size());
}

int render_pool::running() const {
  const std::lock_guard<std::mutex> lock(m_);
  return running_;
}

void render_pool::work() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    more_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Empty here means closing, so queued work is finished first.
    if (queue_.empty()) return;
    std::function<void()> next = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    next();
    lock.lock();
    --running_;
  }
}

}  // namespace cli
