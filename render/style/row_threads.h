// Threads kept for the style pass's stages (rows.h): a stage lends some,
// they run its work and wait for the next. Starting a thread costs tens of
// microseconds here, and a render's stages asked for some fifteen crews of
// fourteen: several milliseconds of a render of 100.
//
// A stage is lent idle threads, or new ones when too few are idle (so two
// renders at once each get their own, and no work waits for another's);
// threads are never ended. A child process made by fork() starts with
// none (its parent's are not there).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace render::style {

class row_threads {
 public:
  // Those lent to one stage: wait() returns when each has run the work.
  class lent {
   public:
    void wait() {
      std::unique_lock<std::mutex> hold(lock_);
      done_.wait(hold, [&] { return running_ == 0; });
    }

   private:
    friend class row_threads;
    void finished() {
      std::lock_guard<std::mutex> hold(lock_);
      if (--running_ == 0) done_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable done_;
    int running_ = 0;
  };

  // Runs work() once on each of up to n threads besides the caller's;
  // how many there are is up to the system (none when it makes no more).
  // work must not throw, and must outlive them.wait().
  static void lend(int n, const std::function<void()>& work, lent& them) { shared().hand_out(n, work, them); }

 private:
  struct worker {
    const std::function<void()>* work = nullptr;
    lent* owner = nullptr;
    std::condition_variable wake;
  };

  static row_threads& shared() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, [] { instance() = new row_threads; }); });
    return *instance();
  }
  // Kept for the process's life: its threads wait on it until the end.
  static row_threads*& instance() {
    static row_threads* kept = new row_threads;
    return kept;
  }

  void hand_out(int n, const std::function<void()>& work, lent& them) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<worker*> chosen;
    while (int(chosen.size()) < n && !idle_.empty()) chosen.push_back(idle_.back()), idle_.pop_back();
    while (int(chosen.size()) < n) {
      auto w = std::make_unique<worker>();
      try {
        std::thread([this, p = w.get()] { serve(p); }).detach();
      } catch (const std::system_error&) {
        break;
      }
      chosen.push_back(w.get());
      workers_.push_back(std::move(w));
    }
    {
      std::lock_guard<std::mutex> count(them.lock_);
      them.running_ += int(chosen.size());
    }
    for (worker* w : chosen) {
      w->work = &work, w->owner = &them;
      w->wake.notify_one();
    }
  }

  void serve(worker* w) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      w->wake.wait(hold, [w] { return w->work != nullptr; });
      const std::function<void()>* work = w->work;
      lent* owner = w->owner;
      hold.unlock();
      (*work)();
      hold.lock();
      w->work = nullptr, w->owner = nullptr;
      idle_.push_back(w);
      // The stage may end as soon as this is told: nothing of it is read
      // after.
      owner->finished();
    }
  }

  std::mutex lock_;
  std::vector<std::unique_ptr<worker>> workers_;
  std::vector<worker*> idle_;
};

}  // namespace render::style
