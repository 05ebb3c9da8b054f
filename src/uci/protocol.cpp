// The UCI protocol's own commands: identity, readiness, new game, options and the position.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "uci/front_end.h"
#include "uci/handlers.h"
#include "uci/options.h"

namespace {

// Plays the move texts on the current position. A move that is not legal where it comes is
// reported and not played, and the rest of the list is dropped: the position stays the one
// reached before it.
void play_moves(Engine& engine, char** texts, int count) {
  for (int i = 0; i < count; i++) {
    const Move move = parsing_move_from_uci(texts[i]);
    if (move == MOVE_NONE) engine.play_move(move);  // ends with "invalid move"
    if (!parsing_is_valid_move(&engine.curr_board, move)) {
      // The text may be as long as the line, more than an OutputText holds.
      output_printf("info string illegal move: %s\n", texts[i]);
      return;
    }
    engine.play_move(move);
  }
}

}  // namespace

void uci_cmd_uci() {
  OutputText out;
  out.printf("id name tavrel v%s\n", TAVREL_VERSION);
  out.printf("id author %s\n\n", TAVREL_AUTHOR);
  uci_options_print(out);
  out.printf("uciok\n");
}

void uci_cmd_isready() { output_printf("readyok\n"); }

void uci_cmd_ucinewgame(Engine& engine) {
  if (!uci_require_idle(engine, "ucinewgame")) return;
  engine.new_game();
}

void uci_cmd_setoption(Engine& engine, char** tokens, int count) {
  if (count < 3 || strcmp(tokens[1], "name")) return;
  if (uci_options_press(engine, tokens, count)) return;
  if (count < 5 && !uci_options_names_string(tokens, count)) return;
  if (!uci_require_idle(engine, "setoption")) return;
  uci_options_set(engine, tokens, count);
}

void uci_position(Engine& engine, char** args, int count) {
  if (count < 1) return;
  char** moves = nullptr;
  int move_count = 0;
  if (!strcmp(args[0], "fen")) {
    if (!uci_require_idle(engine, "position")) return;
    int fields = count - 1 < 6 ? count - 1 : 6;
    const int look = count - 1 < 7 ? count - 1 : 7;
    for (int i = 1; i <= look; i++) {
      if (!strcmp(args[i], "moves")) {
        fields = i - 1;
        moves = args + i + 1;
        move_count = count - i - 1;
        break;
      }
    }
    const char* problem = nullptr;
    const Board board = parsing_from_fen_parts(args + 1, fields, &problem);
    if (problem) {
      output_printf("info string %s\n", problem);
      return;
    }
    engine.set_position(board);
  } else if (!strncmp(args[0], "startpos", 8)) {
    if (!uci_require_idle(engine, "position")) return;
    engine.set_position(parsing_from_fen_text(INITIAL_FEN));
    if (count >= 2 && !strncmp(args[1], "moves", 5)) {
      moves = args + 2;
      move_count = count - 2;
    }
  } else {
    return;
  }
  play_moves(engine, moves, move_count);
}
