// The searcher: the search on thread 0 of the pool, a promise per search.
#include "search/core/searcher.h"

#include <new>
#include <system_error>

#include "search/core/level.h"
#include "search/core/searchstate.h"
#include "threads/pool.h"

constinit Searcher searcher;

namespace {

// Everything the main search reads lives here, so the caller's board may change as soon as the
// search has been started. Written by the starting thread while thread 0 is idle. Never
// destroyed: a fatal exit may come while thread 0 still searches.
struct SearchJob {
  Board board;
  uint8_t depth;
  bool report;
  SearchType type;
  std::promise<Move> result;
};
SearchJob& job = *new SearchJob;

const auto run_search = [](int) {
  job.result.set_value(search_run(job.type, &job.board, job.depth, job.report));
};

}  // namespace

SearchHandle search_ready_handle(Move move) {
  std::promise<Move> p;
  p.set_value(move);
  return p.get_future().share();
}

SearchHandle Searcher::start(const Board* board, uint8_t depth, bool report,
                             const SearchLimits& limits, const LimiterPlan& plan) {
  if (!searching.load()) {
    search_limits_set(limits);
    limiter.begin(plan);
  }
  return launch(board, depth, report);
}

SearchHandle Searcher::launch(const Board* board, uint8_t depth, bool report) {
  if (searching.load()) return search_ready_handle(0);
  searching.store(true);
  stop_requested.store(false);
  try {
    // The search before may still be handing over its answer.
    pool_wait_main();
    job.board = *board;
    job.depth = depth;
    job.report = report;
    job.type = level_search_type(configured_search_type);
    job.result = std::promise<Move>();
    SearchHandle handle = job.result.get_future().share();
    if (pool_start_main(PoolJob(run_search))) return handle;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  searching.store(false);
  return search_ready_handle(0);
}

void Searcher::stop_and_wait() {
  // With nothing running there is nothing to stop, and no request is left behind for the
  // next search started on this thread.
  if (!searching.load() && !pool_main_busy()) return;
  stop();
  pool_wait_main();
  // A search that was already ending on its own may have missed the request.
  stop_requested.store(false);
}

void Searcher::stop() {
  // Released first: a search ending now then either sees the release and leaves the flag
  // raised, or lowers it before this raises it again.
  search_answer_release();
  stop_requested.store(true);
}

HeldAnswer Searcher::ponderhit() { return search_answer_release(); }

bool Searcher::set_threads(int threads) { return search_set_threads(threads); }

void Searcher::release() {
  stop_and_wait();
  search_set_threads(1);
  pool_release();
}

int64_t search_clock_hard_limit(SearchType type, const ClockInput& in, int64_t allotted) {
  return type == SearchType::strong ? limiter_stability_hard_limit(in, allotted) : allotted;
}
