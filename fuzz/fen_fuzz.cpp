// The FEN reader on arbitrary text. A refusal through the fatal check is a clean end; an
// accepted position must be sound, survive every legal move and read back from its own FEN,
// in standard chess and in Chess960.
#include <cstring>

#include "board/castling.h"
#include "board/fen.h"
#include "board_checks.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_init();
  return 0;
}

namespace {

// Reads the text in one mode; the mode is the standard one again when this returns.
void check_text(const std::string& text, bool chess960) {
  struct Mode {
    explicit Mode(bool on) { castling_set_chess960(on); }
    ~Mode() { castling_set_chess960(false); }
  } mode(chess960);
  Board board;
  try {
    board = parsing_from_fen_text(text.c_str());
  } catch (const FatalInput&) {
    return;
  }
  check_board(board, text);
  check_moves(&board, text);

  char fen[100];
  parsing_to_fen(&board, fen);
  if (strlen(fen) >= sizeof fen) fuzz_fail("FEN longer than its buffer", text);
  Board again;
  try {
    again = parsing_from_fen_text(fen);
  } catch (const FatalInput&) {
    fuzz_fail("the engine's own FEN was refused", text);
  }
  if (again.key() != board.key() || memcmp(again.piece_on, board.piece_on, sizeof board.piece_on))
    fuzz_fail("FEN written and read back gives another position", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_text(data, size);
  check_text(text, false);
  check_text(text, true);
  return 0;
}
