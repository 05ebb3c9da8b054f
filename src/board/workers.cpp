// The helper pool: one job at a time, counted down by the helpers as they finish it.
#include "board/workers.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Never destroyed: a fatal exit may come while helpers still wait on them.
std::mutex& mutex = *new std::mutex;
std::condition_variable& wake = *new std::condition_variable;
std::condition_variable& finished = *new std::condition_variable;
std::vector<std::thread>& threads = *new std::vector<std::thread>;

// Guarded by `mutex`.
uint64_t generation = 0;  // bumped by each start
bool quitting = false;
int busy = 0;  // helpers that have not finished the current job
void (*current_job)(int, void*) = nullptr;
void* current_arg = nullptr;

void helper_loop(int index, uint64_t seen) {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [seen] { return quitting || generation != seen; });
    if (quitting) return;
    seen = generation;
    void (*job)(int, void*) = current_job;
    void* arg = current_arg;
    lock.unlock();
    job(index, arg);
    lock.lock();
    if (--busy == 0) finished.notify_all();
  }
}

void join_all() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quitting = true;
  }
  wake.notify_all();
  for (std::thread& t : threads) t.join();
  threads.clear();
  std::lock_guard<std::mutex> lock(mutex);
  quitting = false;
}

}  // namespace

bool workers_resize(int helpers) {
  if (helpers < 0) helpers = 0;
  if (helpers > WORKERS_MAX) helpers = WORKERS_MAX;
  if (helpers == static_cast<int>(threads.size())) return true;
  join_all();
  try {
    threads.reserve(static_cast<size_t>(helpers));
    for (int i = 1; i <= helpers; i++) {
      uint64_t seen;
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen = generation;
      }
      threads.emplace_back(helper_loop, i, seen);
    }
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int workers_count() { return static_cast<int>(threads.size()); }

void workers_start(void (*job)(int index, void* arg), void* arg) {
  if (threads.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    current_job = job;
    current_arg = arg;
    busy = static_cast<int>(threads.size());
    generation++;
  }
  wake.notify_all();
}

void workers_wait() {
  std::unique_lock<std::mutex> lock(mutex);
  finished.wait(lock, [] { return busy == 0; });
}

void workers_release() { join_all(); }
