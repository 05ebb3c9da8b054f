// The background search: a detached worker per search, a promise for its move.
#include "search/async.h"

#include <chrono>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "search/searchtype.h"

std::atomic<bool> async_is_currently_searching{false};
std::atomic<bool> async_is_stop_command_given{false};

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
    job->type = configured_search_type;
    SearchHandle handle = job->result.get_future().share();
    std::thread([job = std::move(job)]() {
      const Move move = search_run(job->type, &job->board, job->depth, job->report);
      job->result.set_value(move);
      live_workers.fetch_sub(1);
    }).detach();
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
  while (async_is_currently_searching.load() || live_workers.load() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A search that was already ending on its own may have missed the request.
  async_is_stop_command_given.store(false);
}
