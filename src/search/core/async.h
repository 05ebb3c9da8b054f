// The background search under the names the front end has always used: thin wrappers over the
// searcher (search/core/searcher.h).
#pragma once

#include "search/core/searcher.h"

// Searcher::launch: starts the search on thread 0, or refuses with a ready handle holding 0.
inline SearchHandle search_async_depth(const Board* board, uint8_t depth, bool report) {
  return searcher.launch(board, depth, report);
}
// Raises the stop flag (a held answer stays held).
inline void search_async_stop() { searcher.stop_requested.store(true); }
// Raises the stop flag and waits until no background search runs.
inline void search_async_stop_and_wait() { searcher.stop_and_wait(); }
// A handle that is already ready with `move`.
SearchHandle search_ready_handle(Move move);
// Stops any search and joins the search threads (the end of the program).
inline void search_async_release() { searcher.release(); }
