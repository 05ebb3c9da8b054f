// The background search: one long-lived worker thread behind one-shot result handles.
#pragma once

#include <atomic>
#include <future>

#include "board/board.h"
#include "search/core/limiter.h"
#include "search/core/searchstate.h"

// search/search.h
enum class SearchType : uint8_t;

// Dropping or replacing a handle never waits for the search.
using SearchHandle = std::shared_future<Move>;

// Starts search_run(level_search_type(configured_search_type), board, depth, report)
// (search/search.h, search/core/level.h) on the worker thread (made at the first start). While a
// search runs, starts nothing and returns a ready handle holding 0. The board is copied before
// return.
SearchHandle search_async_depth(const Board* board, uint8_t depth, bool report);
void search_async_stop();
// Raises the stop flag and waits until no background search runs.
void search_async_stop_and_wait();
// A handle that is already ready with `move`.
SearchHandle search_ready_handle(Move move);
// Stops any search and joins the worker thread (the end of the program).
void search_async_release();

// The hard limit of a clocked search of `type` with the allotment `allotted`: the allotment
// itself for the Classic search, the stability policy's limit for the Strong one.
int64_t search_clock_hard_limit(SearchType type, const ClockInput& in, int64_t allotted);
