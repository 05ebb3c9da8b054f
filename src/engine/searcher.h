// The engine's searcher, its one door to the search layer: the transposition table, the search
// threads, the background search with its stop flag and the clock of a clocked search. The front
// end reaches them only through here, so that how the search keeps them may change behind it.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "engine/options.h"
#include "search/search.h"

class EngineSearcher {
 public:
  // Allocates the table at its default size; release() ends what was started.
  EngineSearcher();
  EngineSearcher(const EngineSearcher&) = delete;
  EngineSearcher& operator=(const EngineSearcher&) = delete;

  // The option values the searches read, handed over between searches.
  void configure(const EngineOptions& options);

  // The table. resize_table is false (table unchanged) when the storage cannot be had.
  bool resize_table(int megabytes);
  void clear_table();
  // One maintenance step, before a search long enough to pay for it; a pass over the whole
  // table.
  void clean_table_slice();
  void clean_table();

  // Search threads, the main one included. False when they could not all be started.
  bool set_threads(int threads);
  int thread_count() const;

  // A new game: the table emptied and the level's generator seeded anew.
  void new_game();
  // The level's generator seeded anew (its seed changed), and its next number (one for each
  // search at a level).
  void reseed_level();
  uint64_t next_level_random();

  // A search runs (until its answer is out); one was asked to stop.
  bool searching() const;
  bool stopping() const;
  // Raises the stop flag and releases a held answer; stop_and_wait also waits until no search
  // runs.
  void stop();
  void stop_and_wait();
  // Raises the stop flag alone.
  void raise_stop();
  // "ponderhit": releases a held answer (what the release found).
  HeldAnswer ponderhit();
  // A handle already ready with `move`.
  SearchHandle ready(Move move) const;
  // Nodes for "info": the running or last search's.
  uint64_t reported_nodes() const;

  // The clock of a search: its allotment (ms) and when it began (wall clock ms), which the
  // clocked mode makes the search keep to.
  bool clocked() const;
  // The clocked mode on, from `begin`.
  void start_clock(int64_t begin);
  int64_t allotted() const;
  void set_allotted(int64_t ms);
  int64_t clock_start() const;
  void set_clock_start(int64_t ms);
  // A deadline for the running search (the earlier one holds).
  void stop_at(int64_t deadline);
  // Ends the clocked mode if it is on.
  void clear_clock();

  // Stops any search, joins every thread and frees the table (the end of the program).
  void release();
};
