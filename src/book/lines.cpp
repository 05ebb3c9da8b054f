// The book's content: positions reached from the initial position and their candidates.
#include "board/fen.h"
#include "book/book.h"

namespace {

// Returns a fresh board by value, so moves played on one line never reach the next.
Board initial() { return parsing_from_fen_text(INITIAL_FEN); }

}  // namespace

// Repeated candidates carry weight: a move listed k times of n is played about k / n.
void opening_whitebook() {
  // White's positions all lie an even number of moves from the start, so White is to move and the
  // candidates are legal.
  Board b = initial();
  // Eleven entries: d2d4 comes up about 5/11 of the time, e2e4 3/11, the others 1/11 each. Loading
  // twice into one store would need 22 slots in this record, over its limit of 20, and end the
  // process.
  opening_register_multi(&b, "d2d4", "d2d4", "d2d4", "d2d4", "d2d4", "e2e4", "e2e4", "e2e4", "g1f3",
                         "c2c4", "g2g3", nullptr);

  // opening_moves_to_board plays on b itself, so each line must start again from the initial
  // position.
  b = initial();
  opening_moves_to_board(&b, "d2d4", "g8f6", nullptr);
  opening_register_multi(&b, "c2c4", nullptr);

  b = initial();
  opening_moves_to_board(&b, "d2d4", "d7d5", nullptr);
  opening_register_multi(&b, "c2c4", nullptr);

  b = initial();
  opening_moves_to_board(&b, "d2d4", "e7e6", nullptr);
  opening_register_multi(&b, "c2c4", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "c7c5", nullptr);
  opening_register_multi(&b, "g1f3", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "c7c5", "g1f3", "d7d6", nullptr);
  // d2d4 is picked about two times in three. The black book holds an answer to it but none to
  // f1b5.
  opening_register_multi(&b, "d2d4", "d2d4", "f1b5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "e7e5", nullptr);
  opening_register_multi(&b, "g1f3", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "e7e6", nullptr);
  opening_register_multi(&b, "d2d4", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "c7c6", nullptr);
  opening_register_multi(&b, "d2d4", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "d7d5", nullptr);
  opening_register_multi(&b, "e4d5", "e4d5", "e4e5", nullptr);
}

// Each line here has an odd number of moves, so Black is to move. These records also supply the
// ponder move: after White's book move d2d4, opening_probe finds the reply in the d2d4 record
// below. With the ten white positions, the 17 here take 27 of the 50 records.
void opening_blackbook() {
  Board b = initial();
  opening_moves_to_board(&b, "e2e4", nullptr);
  opening_register_multi(&b, "c7c5", "c7c5", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "c7c5", "g1f3", nullptr);
  opening_register_multi(&b, "d7d6", "d7d6", "b8c6", nullptr);

  b = initial();
  // Follows the d7d6 choice above. At five moves, this is among the longest lines, well below the
  // limit of 11 at which the book stops.
  opening_moves_to_board(&b, "e2e4", "c7c5", "g1f3", "d7d6", "d2d4", nullptr);
  opening_register_multi(&b, "c5d4", "c5d4", "g8f6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "e7e5", "g1f3", nullptr);
  opening_register_multi(&b, "d7d6", "b8c6", "b8c6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", nullptr);
  opening_register_multi(&b, "a7a6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "d2d4", nullptr);
  opening_register_multi(&b, "d7d5", "g8f6", "g8f6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "d2d4", "d7d5", "c2c4", nullptr);
  // e7e6 gets about 3/4 of the picks, e7e5 the rest.
  opening_register_multi(&b, "e7e6", "e7e6", "e7e6", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "d2d4", "g8f6", "g1f3", nullptr);
  opening_register_multi(&b, "g7g6", "g7g6", "c7c5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "c2c4", nullptr);
  // Six entries, of which c7c5 takes two, so about one pick in three.
  opening_register_multi(&b, "g8f6", "c7c5", "c7c5", "e7e6", "e7e5", "c7c6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "c2c4", "c7c5", "b1c3", nullptr);
  opening_register_multi(&b, "g7g6", "g7g6", "b8c6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "c2c4", "c7c5", "g1f3", nullptr);
  opening_register_multi(&b, "g7g6", "g7g6", "g8f6", nullptr);

  b = initial();
  opening_moves_to_board(&b, "g2g3", nullptr);
  opening_register_multi(&b, "d7d5", "d7d5", "g8f6", "g7g6", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "f2f4", nullptr);
  opening_register_multi(&b, "d7d5", "d7d5", "g8f6", "g7g6", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "e2e3", nullptr);
  opening_register_multi(&b, "d7d5", "d7d5", "g8f6", "g7g6", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "b1c3", nullptr);
  // No repeats here: each of the five replies has an equal share.
  opening_register_multi(&b, "c7c5", "d7d5", "g8f6", "g7g6", "e7e5", nullptr);

  b = initial();
  opening_moves_to_board(&b, "g1f3", nullptr);
  // d7d5 fills three of eight entries, about 3/8 of the picks.
  opening_register_multi(&b, "d7d5", "d7d5", "d7d5", "g8f6", "g7g6", "c7c5", "e7e6", "c7c6",
                         nullptr);

  b = initial();
  opening_moves_to_board(&b, "b2b4", nullptr);
  opening_register_multi(&b, "c7c5", "d7d5", "g8f6", "g7g6", "e7e6", nullptr);
}
