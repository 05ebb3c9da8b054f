// The pool's threads: each sleeps on a condition variable of its own until it is given a job.
#include "threads/pool.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

class PoolThread {
 public:
  explicit PoolThread(int index) : index_(index), thread_(&PoolThread::loop, this) {}

  void start(PoolJob job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      busy_ = true;
    }
    wake_.notify_all();
  }

  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool was = busy_;
    wake_.wait(lock, [this] { return !busy_; });
    return was;
  }

  bool busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
  }

  // Waits for the job, then ends the thread.
  void join() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !busy_; });
      quitting_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quitting_ || busy_; });
      if (!busy_) return;
      const PoolJob job = job_;
      lock.unlock();
      job(index_);
      lock.lock();
      busy_ = false;
      wake_.notify_all();
    }
  }

  // One condition for both ways: a job or the end for the thread, the job's end for a waiter.
  std::mutex mutex_;
  std::condition_variable wake_;
  PoolJob job_;
  bool busy_ = false;
  bool quitting_ = false;
  const int index_;
  std::thread thread_;  // last: it starts running loop() as it is made
};

// Never destroyed: a fatal exit may come while threads still wait in them.
PoolThread*& main_thread = *new PoolThread*(nullptr);
std::vector<PoolThread*>& helpers = *new std::vector<PoolThread*>;

void join_helpers() {
  for (PoolThread* t : helpers) {
    t->join();
    delete t;
  }
  helpers.clear();
}

}  // namespace

bool pool_resize_helpers(int count) {
  if (count < 0) count = 0;
  if (count > POOL_HELPERS_MAX) count = POOL_HELPERS_MAX;
  if (count == static_cast<int>(helpers.size())) return true;
  join_helpers();
  try {
    helpers.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; i++) helpers.push_back(new PoolThread(i));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int pool_helpers() { return static_cast<int>(helpers.size()); }

void pool_start_helpers(PoolJob job) {
  for (PoolThread* t : helpers) t->start(job);
}

void pool_wait_helpers() {
  for (PoolThread* t : helpers) t->wait();
}

bool pool_start_main(PoolJob job) {
  if (!main_thread) {
    try {
      main_thread = new PoolThread(0);
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  main_thread->wait();
  main_thread->start(job);
  return true;
}

bool pool_wait_main() { return main_thread && main_thread->wait(); }

bool pool_main_busy() { return main_thread && main_thread->busy(); }

void pool_release() {
  if (main_thread) {
    main_thread->join();
    delete main_thread;
    main_thread = nullptr;
  }
  join_helpers();
}
