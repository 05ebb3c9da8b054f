// The UCI move-text reader. Whatever it returns, the legality test decides (malformed squares
// may well name other, legal ones); a legal move must print as text that reads back as the
// same move, and making it must keep the board sound.
#include "board/movetext.h"
#include "board_checks.h"
#include "movegen/movegen.h"
#include "position_input.h"
#include "support.h"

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
    move = parsing_move_from_uci(text.c_str());
  } catch (const FatalInput&) {
    return 0;
  }
  if (move == MOVE_NONE || !parsing_is_valid_move(&board, move)) return 0;

  char printed[6];
  parsing_move_to_text(move, printed);
  if (parsing_move_from_uci(printed) != move)
    fuzz_fail("printed move reads back differently", input);
  check_one_move(&board, move, input);
  return 0;
}
