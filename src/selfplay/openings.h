// Varied start positions for self-play and test openings: a position of a set (the initial
// position, or the positions of a file) with random legal plies played from it.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "selfplay/random.h"

// The positions openings start from; without any, the initial position.
struct OpeningSet {
  // Checked when read: the FEN fields of each position, and its fullmove number.
  std::vector<std::string> fens;
  std::vector<int> fullmoves;
};

// Reads a file of positions, one FEN or EPD line each (its first four to six fields; blank
// lines and lines starting with '#' skipped). False with `problem` set when the file cannot be
// read, holds no position, or a line is not a position the engine plays from.
bool openings_load(const char* path, OpeningSet* set, std::string* problem);

struct Opening {
  Board board;
  int fullmove;
};

// A position of `set` drawn by `random`, then `plies` random legal moves from it. False when a
// position without legal moves is reached first (the caller draws again).
bool openings_random(const OpeningSet& set, SelfplayRandom& random, int plies, Opening* out);

// The FEN of `board` with its fullmove number, as a string.
std::string openings_fen(const Board& board, int fullmove);
