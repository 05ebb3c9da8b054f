// The engine's own words for a person at a terminal.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/output.h"
#include "board/require.h"
#include "eval/report.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "nnue/evaluate.h"
#include "search/search.h"
#include "threads/pool.h"
#include "uci/front_end.h"
#include "uci/handlers.h"

void uci_cmd_d(Engine& engine) { parsing_printboard(&engine.curr_board); }

namespace {

// A decimal number as the standard conversion reads it, held to the range of an int so that a
// huge value does not wrap into a small or negative one.
int read_int(const char* text) {
  const long v = strtol(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// "strong" as the last word selects the Strong search; the diagnostics run Classic otherwise.
SearchType chosen_search(char** tokens, int count, int first) {
  return count > first && !strcmp(tokens[count - 1], "strong") ? SearchType::strong
                                                               : SearchType::classic;
}

// Perft shares its root moves out among the helper threads, which a running search holds:
// with helpers it waits for an idle engine as the commands that change it do.
bool idle_for_the_pool(Engine& engine, const char* word) {
  return pool_helpers() == 0 || uci_require_idle(engine, word);
}

}  // namespace

void uci_cmd_info(Engine& engine) {
  output_printf("info nodes %llu\n",
                static_cast<unsigned long long>(engine.searcher.reported_nodes()));
}

void uci_cmd_do(Engine& engine, char** tokens, int count) {
  if (count < 2) {
    if (!engine.currmove.valid()) return;
    // Waiting for the move of a running search would leave "stop" unread until it ends.
    if (!uci_require_idle(engine, "do")) return;
    const Move move = engine.currmove.get();
    engine.currmove = SearchHandle{};
    // The position may have changed since that search; a move not legal here would corrupt
    // the board. The null move still ends with "invalid move".
    if (move != MOVE_NONE && !parsing_is_valid_move(&engine.curr_board, move)) {
      char text[MOVE_TEXT_ROOM];
      output_printf("info string illegal move: %s\n", parsing_move_to_text(move, text));
      return;
    }
    engine.play_move(move);
    return;
  }
  if (!uci_require_idle(engine, "do")) return;
  const Move move = parsing_move_from_uci(tokens[1]);
  if (move != MOVE_NONE && !parsing_is_valid_move(&engine.curr_board, move)) {
    // The text may be as long as the line, more than an OutputText holds.
    output_printf("info string illegal move: %s\n", tokens[1]);
    return;
  }
  engine.play_move(move);  // the null move ends with "invalid move"
}

void uci_cmd_perft(Engine& engine, char** tokens, int count) {
  int depth = 1;
  if (count >= 2) {
    require(tokens[1][0] >= '0' && tokens[1][0] <= '9', "'%s' was not a digit\n", tokens[1]);
    depth = read_int(tokens[1]);
  }
  if (!idle_for_the_pool(engine, "perft")) return;
  perft(&engine.curr_board, depth, true);
}

void uci_cmd_test(Engine& engine, char** tokens, int count) {
  if (count < 2) return;
  const char* word = tokens[1];
  const bool searches = !strncmp(word, "all", 3) || word[0] == 's';
  if (searches && !uci_require_idle(engine, "test")) return;
  if (word[0] == 'p' && !idle_for_the_pool(engine, "test")) return;
  if (!strncmp(word, "all", 3)) {
    testsuite_perft();
    testsuite_search(1);
  } else if (word[0] == 'e') {
    testsuite_eval();
  } else if (word[0] == 's') {
    const SearchType type = chosen_search(tokens, count, 2);
    const bool numbered = count >= 3 && !(type == SearchType::strong && count == 3);
    testsuite_search(numbered ? read_int(tokens[2]) : 1, type);
  } else if (word[0] == 'p') {
    testsuite_perft();
  }
}

void uci_cmd_bench(Engine& engine, char** tokens, int count) {
  if (!uci_require_idle(engine, "bench")) return;
  testsuite_bench(chosen_search(tokens, count, 1));
}

void uci_cmd_tt(Engine& engine, char** tokens, int count) {
  if (count < 2) {
    output_printf("ttkey = %llu\n", static_cast<unsigned long long>(engine.curr_board.key()));
    return;
  }
  const char* word = tokens[1];
  const bool known = !strncmp(word, "clear", 5) || !strncmp(word, "clean", 5) ||
                     !strncmp(word, "status", 6) || !strncmp(word, "print", 5) ||
                     !strncmp(word, "row", 3);
  // The table belongs to the search while it runs, for reading as well.
  if (!known || !uci_require_idle(engine, "tt")) return;
  if (!strncmp(word, "clear", 5)) {
    engine.searcher.clear_table();
  } else if (!strncmp(word, "clean", 5)) {
    engine.searcher.clean_table();
  } else if (!strncmp(word, "status", 6)) {
    transpositions_print_status();
  } else if (!strncmp(word, "print", 5)) {
    const long size = transpositions_size();
    long n = count >= 3 ? strtol(tokens[2], nullptr, 10) : 0;
    if (n == 0 || n > size) n = size;  // only slots 0 to size - 1 exist
    transpositions_print_lines(static_cast<int>(n));
  } else {
    const int offset = count >= 3 ? read_int(tokens[2]) : 0;
    transpositions_print_row(engine.curr_board.key(), offset);
  }
}

// The hand-written report, then the network's score (the Strong search's evaluation).
void uci_cmd_eval(Engine& engine) {
  eval_print_report(&engine.curr_board);
  const int score = nnue_evaluate_full(&engine.curr_board);
  output_printf("network cp eval white = %d (%s)\n",
                engine.curr_board.to_move == WHITE ? score : -score, nnue_network_name().c_str());
}

void uci_cmd_moveorder(Engine& engine) {
  if (!uci_require_idle(engine, "moveorder")) return;
  search_print_move_order(&engine.curr_board);
}

void uci_cmd_pf(Engine& engine, char** tokens, int count) {
  if (!uci_require_idle(engine, "pf")) return;
  const char* problem = nullptr;
  const Board board = parsing_from_fen_parts(tokens + 1, count - 1, &problem);
  if (problem) {
    output_printf("info string %s\n", problem);
    return;
  }
  engine.set_position(board);
}
