// A fixed pool of workers and a bounded queue of the work waiting for one:
// the render server's renders, so that however many requests arrive, at
// most `workers` titles render at once and at most `queue` wait.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cli {

class render_pool {
 public:
  render_pool(int workers, int queue);
  // Runs what is queued, then joins the workers.
  ~render_pool();
  render_pool(const render_pool&) = delete;
  render_pool& operator=(const render_pool&) = delete;

  // Queues work for the next free worker; false, with nothing queued, when
  // the queue is full.
  bool submit(std::function<void()> work);

  int waiting() const;  // work queued, not started
  int running() const;  // work on a worker now

 private:
  void work();

  mutable std::mutex m_;
  std::condition_variable more_;
  std::deque<std::function<void()>> queue_;
  std::size_t most_;
  int running_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace cli
