// The search side of the engine as the front end sees it: one object that owns the stop flag,
// the limiter and the search threads (thread 0 of threads/pool.h runs the main search, the
// pool's helpers the helper searches, each with its own SearchState), and starts, stops and
// waits for searches.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>

#include "board/board.h"
#include "search/core/limiter.h"
#include "search/core/limits.h"

// search/core/searchtype.h
enum class SearchType : uint8_t;

// A search's answer. Dropping or replacing a handle never waits for the search.
using SearchHandle = std::shared_future<Move>;

class Searcher {
 public:
  // Starts search_run(level_search_type(configured_search_type), board, depth, report)
  // (search/core/searchtype.h, search/core/level.h) on thread 0 under `limits` and the limiter's
  // `plan`. While a search runs, starts nothing (that search keeps its own limits) and returns a
  // ready handle holding 0. The board is copied before return.
  SearchHandle start(const Board* board, uint8_t depth, bool report, const SearchLimits& limits,
                     const LimiterPlan& plan);
  // As start, with the limits and the plan already handed over (search_limits_set,
  // Limiter::begin), or those a search leaves (none).
  SearchHandle launch(const Board* board, uint8_t depth, bool report);
  // "stop": raises the stop flag and releases a held answer.
  void stop();
  // Stops, and waits until no search runs.
  void stop_and_wait();
  // "ponderhit": releases a held answer; what the release found.
  HeldAnswer ponderhit();
  // Search threads, the main one included (1..256), only between searches (searchstate.h).
  bool set_threads(int threads);
  // Stops any search and joins every thread (the end of the program).
  void release();

  // Shared by every search: "stop" (or a limit, or the end of the search) asked it to end; a
  // search runs (until its answer is out).
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> searching{false};
  Limiter limiter;
};

extern constinit Searcher searcher;

// The names the searches and the front end read them by.
inline std::atomic<bool>& async_is_stop_command_given = searcher.stop_requested;
inline std::atomic<bool>& async_is_currently_searching = searcher.searching;
inline Limiter& search_limiter = searcher.limiter;
inline std::atomic<bool>& is_in_time_manage_mode = searcher.limiter.is_in_time_manage_mode;
inline std::atomic<int64_t>& allotted_time = searcher.limiter.allotted_time;
inline std::atomic<int64_t>& start = searcher.limiter.start;

// The limiter's end of a search (Limiter::clear).
inline void timecontrol_clear() { searcher.limiter.clear(); }

// The hard limit of a clocked search of `type` with the allotment `allotted`: the allotment
// itself for the Classic search, the stability policy's limit for the Strong one.
int64_t search_clock_hard_limit(SearchType type, const ClockInput& in, int64_t allotted);
