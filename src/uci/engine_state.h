// The front end's state, shared by the command handlers: the current position, the token
// table, the latest search, the option values, and the check that no search runs.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "search/core/async.h"

constexpr const char* TAVREL_VERSION = "3.0";
constexpr const char* TAVREL_AUTHOR = "the Tavrel developers";

// Written only by the command thread.
extern Board* curr_board;
// Moves played on curr_board since it was set up: its history_index counts them only modulo
// the size of the history ring.
extern int64_t curr_plies;
// One slot per token of the line being handled; grows with the longest line.
extern std::vector<char*> curr_tokens;
extern SearchHandle currmove;

// Option values (set through the option table of uci/options.h).
extern int64_t configured_overhead;
extern bool is_ponder_enabled;

// Life of the front end's own storage (start-up step 7 and the end of shutdown).
void uci_allocate();
void uci_release();

// The current position becomes `board`, with no move played since.
void uci_set_position(const Board& board);
// Plays `move` on the current position (makemove_makef: the null move is fatal).
void uci_play_move(Move move);

// Waits for a running search to end; used before anything is released.
void uci_stop_search_and_wait();

// Commands that change the position, the options or the table must not run under a search.
// Returns true when no search runs; a search already told to stop is waited for (it ends at
// once); otherwise prints "info string <word> ignored: search running" and returns false.
bool uci_require_idle(const char* word);
