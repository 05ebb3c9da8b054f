// The front end's state, shared by the command handlers: the current position, the token
// table, the latest search, the option values, and the check that no search runs.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/async.h"

constexpr const char* TAVREL_VERSION = "3.0";
constexpr const char* TAVREL_AUTHOR = "the Tavrel developers";

// Written only by the command thread.
extern Board* curr_board;
extern char** curr_tokens;  // TOKEN_SLOTS entries (uci/tokenize.h)
extern SearchHandle currmove;

// Option values (set through the option table of uci/options.h).
extern int64_t configured_overhead;
extern bool is_ponder_enabled;

// Life of the front end's own storage (start-up step 7 and the end of shutdown).
void uci_allocate();
void uci_release();

// Waits for a running search to end; used before anything is released.
void uci_stop_search_and_wait();

// Commands that change the position, the options or the table must not run under a search.
// Returns true when no search runs; a search already told to stop is waited for (it ends at
// once); otherwise prints "info string <word> ignored: search running" and returns false.
bool uci_require_idle(const char* word);
