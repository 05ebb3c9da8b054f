// The background search: one worker thread at a time behind a one-shot result handle.
#pragma once

#include <atomic>
#include <future>

#include "board/board.h"

extern std::atomic<bool> async_is_currently_searching;
extern std::atomic<bool> async_is_stop_command_given;

// Dropping or replacing a handle never waits for the search.
using SearchHandle = std::shared_future<Move>;

// Starts search_run(configured_search_type, board, depth, report) (search/searchtype.h) on a
// detached worker thread. While a search
// runs, starts nothing and returns a ready handle holding 0. The board is copied before return.
SearchHandle search_async_depth(const Board* board, uint8_t depth, bool report);
void search_async_stop();
// Raises the stop flag and waits until no background search runs.
void search_async_stop_and_wait();
// A handle that is already ready with `move`.
SearchHandle search_ready_handle(Move move);
