// Games of the Strong search against itself at a fixed node count per move, and the short
// searches that judge openings.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "selfplay/openings.h"
#include "selfplay/packed.h"

// A search of `board` by the Strong search with a budget of `nodes`, on this thread, without
// output: its move into `move` and its score for the side to move. It goes on from what the
// table and the history hold (selfplay_forget empties them).
int selfplay_search(const Board& board, uint64_t nodes, Move* move);

// Empties the table and what the search learnt, so that what follows plays the same each run.
void selfplay_forget();

struct SelfplaySettings {
  uint64_t seed = 0;
  uint64_t nodes = 5000;  // per move
  int plies = 8;          // random plies of an opening, one more at random
};

// Plays game `index` from an opening of `set` drawn by the generator of (seed, index), from a
// forgotten table, and appends the records it keeps to `records`: positions the search scored,
// not in check, whose best move is quiet (no capture, no promotion) and whose score is under the
// win threshold. The result of the game is in every record and returned.
PackedResult selfplay_game(const OpeningSet& set, const SelfplaySettings& settings, uint64_t index,
                           std::vector<PackedPosition>* records);
