// State and handlers shared by the front end's files; the rest of the engine sees uci.h.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/async.h"

constexpr const char* TAVREL_VERSION = "3.0";
constexpr const char* TAVREL_AUTHOR = "the Tavrel developers";
constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int TOKEN_SLOTS = 512;

// Written only by the command thread.
extern Board* curr_board;
extern char** curr_tokens;
extern SearchHandle currmove;

// Options.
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

void uci_cmd_uci();
void uci_cmd_isready();
void uci_cmd_ucinewgame();
void uci_cmd_setoption(char** tokens, int count);

void uci_cmd_go(char** tokens, int count);
void uci_cmd_stop();
void uci_cmd_ponderhit();

void uci_cmd_d();
void uci_cmd_info();
void uci_cmd_do(char** tokens, int count);
void uci_cmd_perft(char** tokens, int count);
void uci_cmd_test(char** tokens, int count);
void uci_cmd_bench();
void uci_cmd_tt(char** tokens, int count);
void uci_cmd_eval();
void uci_cmd_moveorder();
void uci_cmd_pf(char** tokens, int count);
