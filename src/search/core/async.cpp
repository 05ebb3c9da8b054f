// The background search: one worker thread that sleeps between searches, a promise per search.
#include "search/core/async.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "search/core/level.h"
#include "search/core/limits.h"
#include "search/search.h"

namespace {

// Workers that have not yet finished printing and handing over their move.
std::atomic<int> live_workers{0};

// Everything a worker reads lives here, owned by the worker, so the caller's board may change
// as soon as the search has been started.
struct SearchJob {
  Board board;
  uint8_t depth;
  bool report;
  SearchType type;
  std::promise<Move> result;
};

// Never destroyed: a fatal exit may come while the worker waits on them.
std::mutex& job_mutex = *new std::mutex;
std::condition_variable& job_ready = *new std::condition_variable;
// Guarded by job_mutex. The worker takes the pending job as it begins, so the next one can be
// handed over as soon as the search it runs has ended.
std::thread* worker = nullptr;
std::unique_ptr<SearchJob> pending;
bool quitting = false;

void worker_loop() {
  std::unique_lock<std::mutex> lock(job_mutex);
  for (;;) {
    job_ready.wait(lock, [] { return quitting || pending != nullptr; });
    if (quitting) return;
    std::unique_ptr<SearchJob> job = std::move(pending);
    lock.unlock();
    const Move move = search_run(job->type, &job->board, job->depth, job->report);
    job->result.set_value(move);
    job.reset();
    live_workers.fetch_sub(1);
    lock.lock();
  }
}

}  // namespace

SearchHandle search_ready_handle(Move move) {
  std::promise<Move> p;
  p.set_value(move);
  return p.get_future().share();
}

SearchHandle search_async_depth(const Board* board, uint8_t depth, bool report) {
  if (async_is_currently_searching.load()) return search_ready_handle(0);
  async_is_currently_searching.store(true);
  async_is_stop_command_given.store(false);
  live_workers.fetch_add(1);
  try {
    auto job = std::make_unique<SearchJob>();
    job->board = *board;
    job->depth = depth;
    job->report = report;
    job->type = level_search_type(configured_search_type);
    SearchHandle handle = job->result.get_future().share();
    {
      std::lock_guard<std::mutex> lock(job_mutex);
      if (!worker) worker = new std::thread(worker_loop);
      pending = std::move(job);
    }
    job_ready.notify_one();
    return handle;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  live_workers.fetch_sub(1);
  async_is_currently_searching.store(false);
  return search_ready_handle(0);
}

void search_async_stop() { async_is_stop_command_given.store(true); }

void search_async_stop_and_wait() {
  // With nothing running there is nothing to stop, and no request is left behind for the
  // next search started on this thread.
  if (!async_is_currently_searching.load() && live_workers.load() == 0) return;
  async_is_stop_command_given.store(true);
  search_answer_release();
  while (async_is_currently_searching.load() || live_workers.load() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A search that was already ending on its own may have missed the request.
  async_is_stop_command_given.store(false);
}

void search_async_release() {
  search_async_stop_and_wait();
  std::thread* t;
  {
    std::lock_guard<std::mutex> lock(job_mutex);
    quitting = true;
    t = worker;
    worker = nullptr;
  }
  job_ready.notify_one();
  if (t) {
    t->join();
    delete t;
  }
  std::lock_guard<std::mutex> lock(job_mutex);
  quitting = false;
}

int64_t search_clock_hard_limit(SearchType type, const ClockInput& in, int64_t allotted) {
  return type == SearchType::strong ? limiter_stability_hard_limit(in, allotted) : allotted;
}
