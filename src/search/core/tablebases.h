// Syzygy endgame tables, read through the Fathom library: the folders the user names, the moves
// kept at a root the tables know, and the win/draw/loss probes of the search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/core/limits.h"

// Most pieces of a position probed: the largest tables found, within SyzygyProbeLimit; 0 while
// no tables are loaded (or once one was found damaged), which keeps every probe out of the
// search.
extern std::atomic<int> tablebases_pieces;
// The SyzygyProbeDepth, Syzygy50MoveRule and SyzygyProbeLimit options.
extern int tablebases_probe_depth;
extern bool tablebases_rule50;
void tablebases_set_probe_limit(int pieces);

// The SyzygyPath option: folders separated by ':' ("" for none). Loads the tables found and
// says in an "info string" how many and how large, or why none. Only between searches.
void tablebases_set_path(const char* path);

// Probes made by the current search, every thread's.
uint64_t tablebases_hits();

// Win, draw or loss with the fifty-move rule (or without, as Syzygy50MoveRule says).
enum class TableResult { loss, draw, win, none };

// Whether the search should probe this node: tables loaded, the halfmove clock at 0 (right after
// a capture or pawn move), few enough pieces, and with the largest count only from the probe
// depth on.
inline bool tablebases_worth_probing(const Board* board, int depth) {
  const int most = tablebases_pieces.load(std::memory_order_relaxed);
  if (most == 0 || board->halfmove_clock != 0) return false;
  const int pieces = popcount(board->sides[WHITE].occupied | board->sides[BLACK].occupied);
  return pieces < most || (pieces == most && depth >= tablebases_probe_depth);
}

// The side to move's result by the WDL tables; none when the position has castling rights or
// the tables cannot answer. Safe on every search thread. A table that turns out damaged while
// it is read (a fault in its mapping) answers none and turns the tables off.
TableResult tablebases_probe(const Board* board);

// At the start of a search: when the root is in the tables, cuts the limits' root moves down to
// those that keep the best result as the fifty-move rule counts it, a win by the shortest
// distance to zeroing (within the moves the limits list, when any of those keeps it). Otherwise
// leaves them alone.
void tablebases_rank_root(const Board* board, SearchLimits& limits);

// Scores shown as GUIs read table wins: a win `n` plies from the root is 20000 - n centipawns,
// clear of every evaluation and of the mate scores.
constexpr int TABLE_SHOWN_WIN = 20000;
constexpr int TABLE_SHOWN_BOUND = TABLE_SHOWN_WIN - 256;
// The score a Standard Info line shows for root move `move`: the table's verdict when the root
// was ranked by the tables and `score` is no proven mate; `score` otherwise.
int tablebases_shown_score(Move move, int score);
// The "tbhits N" of Standard Info, while tables are loaded (nothing otherwise).
bool tablebases_loaded();
