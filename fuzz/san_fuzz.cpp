// The SAN reader. Anything it returns other than castling must be legal where it was read;
// castling comes back untested, so only a legal one is played.
#include "board/movetext.h"
#include "board_checks.h"
#include "movegen/movegen.h"
#include "position_input.h"
#include "support.h"
#include "uci/san.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz_text(data, size);
  Board board;
  std::string text;
  if (!split_position_input(input, &board, &text)) return 0;
  Move move;
  try {
    move = parsing_move_from_san(&board, text.c_str());
  } catch (const FatalInput&) {
    return 0;
  }
  const bool castle = text.compare(0, 3, "O-O") == 0;
  const bool legal = parsing_is_valid_move(&board, move);
  if (!castle && !legal) fuzz_fail("SAN reader returned an illegal move", input);
  if (legal) check_one_move(&board, move, input);
  return 0;
}
