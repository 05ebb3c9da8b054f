// Draws by rule, as both searches see them: the fifty-move rule, a repetition in the game's and
// the search's history, and what a draw is worth to the side to move (the Contempt option).
#pragma once

#include <cstdint>

#include "board/board.h"

extern int16_t configured_contempt;  // -250..250

// Plies without a capture or pawn move after which a position is drawn (the fifty-move rule).
constexpr int FIFTY_MOVE_PLIES = 100;
// How far back the search looks for a repetition.
constexpr int REPETITION_PLIES = 16;

// Draw score for the side to move: contempt scaled by the phase, against the root side.
inline int16_t search_draw_score(const Board* board) {
  const int phase = board->sides[WHITE].phase + board->sides[BLACK].phase;
  const int d = configured_contempt * phase / 24;
  return static_cast<int16_t>(board->to_move == board->root_color ? -d : d);
}

// The current key occurred 2, 4, ..., 16 plies back in the history ring.
inline bool search_is_repetition(const Board* board) {
  const uint64_t key = board->key();
  for (int back = 2; back <= REPETITION_PLIES; back += 2)
    if (board->history[static_cast<uint8_t>(board->history_index - back)].key == key) return true;
  return false;
}

// The side to move is in check and has no legal move (the derived maps must be current).
bool search_is_checkmate(const Board* board);

// The node is drawn by the fifty-move rule or by a repetition 2..16 plies back. A move that
// mates wins even when it reaches the fifty-move count; that test is paid only past the count.
inline bool search_is_rule_draw(const Board* board) {
  if (board->halfmove_clock >= FIFTY_MOVE_PLIES) [[unlikely]]
    return !search_is_checkmate(board);
  return search_is_repetition(board);
}
