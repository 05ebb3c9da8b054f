// The UCI protocol's own commands: identity, readiness, new game, options and the position.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/require.h"
#include "book/book.h"
#include "movegen/makemove.h"
#include "search/search.h"
#include "search/transpositions.h"
#include "uci/frontend.h"
#include "uci/uci.h"

int64_t configured_overhead = 0;
bool is_ponder_enabled = false;

namespace {

constexpr long OVERHEAD_MAX = 50000;
constexpr long HASH_MIN = 1, HASH_MAX = 32766;
constexpr long CONTEMPT_MIN = -250, CONTEMPT_MAX = 250;

void unknown_option(const char* name) {
  printf("unknown option '%s'\n", name);
  fflush(stdout);
}

void set_hash(long mb) {
  require(mb <= HASH_MAX, "hash size was too big %lu vs max %d\n", static_cast<unsigned long>(mb),
          static_cast<int>(HASH_MAX));
  require(mb >= HASH_MIN, "hash size was too small %lu vs min %d\n", static_cast<unsigned long>(mb),
          static_cast<int>(HASH_MIN));
  if (!transpositions_resize(static_cast<int>(mb))) {
    printf("info string hash of %ld MiB could not be allocated, table kept\n", mb);
    fflush(stdout);
  }
}

void set_contempt(long value) {
  require(value <= CONTEMPT_MAX, "contempt was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(CONTEMPT_MAX));
  require(value >= CONTEMPT_MIN, "contempt was too small %d vs min %d\n", static_cast<int>(value),
          static_cast<int>(CONTEMPT_MIN));
  configured_contempt = static_cast<int16_t>(value);
}

void set_overhead(long value) {
  require(value <= OVERHEAD_MAX, "overhead was too big %d vs max %d\n", static_cast<int>(value),
          static_cast<int>(OVERHEAD_MAX));
  require(value >= 0, "overhead was too small %d vs min %d\n", static_cast<int>(value), 0);
  configured_overhead = value;
}

// Positions read from now on castle by the rules of the mode; so does the current one.
void set_chess960(bool on) {
  castling_set_chess960(on);
  castling_set_board_mode(curr_board, on);
}

// Plays the move texts on the current position. A move that is not legal where it comes is
// reported and not played, and the rest of the list is dropped: the position stays the one
// reached before it.
void play_moves(char** texts, int count) {
  for (int i = 0; i < count; i++) {
    const Move move = parsing_move_from_uci(texts[i]);
    if (move == MOVE_NONE) makemove_makef(curr_board, move);  // ends with "invalid move"
    if (!parsing_is_valid_move(curr_board, move)) {
      printf("info string illegal move: %s\n", texts[i]);
      fflush(stdout);
      return;
    }
    makemove_makef(curr_board, move);
  }
}

}  // namespace

void uci_cmd_uci() {
  printf("id name tavrel v%s\n", TAVREL_VERSION);
  printf("id author %s\n\n", TAVREL_AUTHOR);
  printf("option name Move Overhead type spin default %d min %d max %d\n", 0, 0,
         static_cast<int>(OVERHEAD_MAX));
  printf("option name Hash type spin default %d min %d max %d\n", 128, static_cast<int>(HASH_MIN),
         static_cast<int>(HASH_MAX));
  printf("option name Ponder type check default false\n");
  printf("option name OwnBook type check default false\n");
  printf("option name Contempt type spin default %d min %d max %d\n", 0,
         static_cast<int>(CONTEMPT_MIN), static_cast<int>(CONTEMPT_MAX));
  printf("option name UCI_Chess960 type check default false\n");
  printf("uciok\n");
  fflush(stdout);
}

void uci_cmd_isready() {
  printf("readyok\n");
  fflush(stdout);
}

void uci_cmd_ucinewgame() {
  if (!uci_require_idle("ucinewgame")) return;
  transpositions_clear();
}

void uci_cmd_setoption(char** tokens, int count) {
  if (count < 5 || strcmp(tokens[1], "name")) return;
  if (!uci_require_idle("setoption")) return;
  const char* name = tokens[2];
  if (count == 5) {
    const char* value = tokens[4];
    if (!strcmp(name, "Contempt")) {
      set_contempt(strtol(value, nullptr, 10));
    } else if (!strcmp(name, "Hash")) {
      set_hash(strtol(value, nullptr, 10));
    } else if (!strcmp(name, "Ponder")) {
      is_ponder_enabled = !strcmp(value, "true");
    } else if (!strcmp(name, "OwnBook")) {
      opening_set_enabled(!strcmp(value, "true"));
    } else if (!strcmp(name, "UCI_Chess960")) {
      set_chess960(!strcmp(value, "true"));
    } else {
      unknown_option(name);
    }
  } else if (count == 6 && !strcmp(name, "Move") && !strcmp(tokens[3], "Overhead")) {
    set_overhead(strtol(tokens[5], nullptr, 10));
  } else {
    unknown_option(name);
  }
}

void uci_position(char** args, int count) {
  if (count < 1) return;
  char** moves = nullptr;
  int move_count = 0;
  if (!strcmp(args[0], "fen")) {
    if (!uci_require_idle("position")) return;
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
      printf("info string %s\n", problem);
      fflush(stdout);
      return;
    }
    *curr_board = board;
  } else if (!strncmp(args[0], "startpos", 8)) {
    if (!uci_require_idle("position")) return;
    *curr_board = parsing_from_fen_text(INITIAL_FEN);
    if (count >= 2 && !strncmp(args[1], "moves", 5)) {
      moves = args + 2;
      move_count = count - 2;
    }
  } else {
    return;
  }
  play_moves(moves, move_count);
}
