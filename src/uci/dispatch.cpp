// Cutting command lines into tokens and running the handler of the first word.
#include <climits>
#include <cstring>

#include "board/output.h"
#include "selfplay/datagen.h"
#include "selfplay/genfens.h"
#include "uci/front_end.h"
#include "uci/handlers.h"
#include "uci/options.h"
#include "uci/tokenize.h"
#include "uci/uci.h"

bool uci_handlecommand(UciEngine& uci, char* line) {
  // Every token of the line gets a slot: a move list is never cut short. Only a count beyond
  // what the handlers' int holds is refused, the whole line.
  const std::size_t needed = uci_count_tokens(line);
  if (needed > static_cast<std::size_t>(INT_MAX)) {
    output_printf("info string line of %zu tokens ignored: more than %d\n", needed, INT_MAX);
    return true;
  }
  if (uci.curr_tokens.size() < needed) uci.curr_tokens.resize(needed);
  const int count = uci_tokenize(line, uci.curr_tokens.data(), static_cast<int>(needed));
  if (count == 0) return true;
  return uci_handleToken(uci.engine, uci.curr_tokens.data(), count);
}

bool uci_handleToken(Engine& engine, char** tokens, int count) {
  // Unknown words are skipped one by one; the rest of the line is a command of its own.
  for (; count > 0; tokens++, count--) {
    const char* w = tokens[0];
    if (!strcmp(w, "quit")) return false;
    if (!strcmp(w, "uci")) {
      uci_cmd_uci();
    } else if (!strcmp(w, "isready")) {
      uci_cmd_isready();
    } else if (!strcmp(w, "ucinewgame")) {
      uci_cmd_ucinewgame(engine);
    } else if (!strcmp(w, "setoption")) {
      uci_cmd_setoption(engine, tokens, count);
    } else if (!strcmp(w, "position")) {
      uci_position(engine, tokens + 1, count - 1);
    } else if (!strcmp(w, "go")) {
      uci_cmd_go(engine, tokens, count);
    } else if (!strcmp(w, "stop")) {
      uci_cmd_stop(engine);
    } else if (!strcmp(w, "ponderhit")) {
      uci_cmd_ponderhit(engine);
    } else if (!strcmp(w, "d")) {
      uci_cmd_d(engine);
    } else if (!strcmp(w, "info")) {
      uci_cmd_info(engine);
    } else if (!strcmp(w, "do")) {
      uci_cmd_do(engine, tokens, count);
    } else if (!strcmp(w, "perft")) {
      uci_cmd_perft(engine, tokens, count);
    } else if (!strcmp(w, "test")) {
      uci_cmd_test(engine, tokens, count);
    } else if (!strcmp(w, "bench")) {
      uci_cmd_bench(engine, tokens, count);
    } else if (!strcmp(w, "tt")) {
      uci_cmd_tt(engine, tokens, count);
    } else if (!strcmp(w, "eval")) {
      uci_cmd_eval(engine);
    } else if (!strcmp(w, "moveorder")) {
      uci_cmd_moveorder(engine);
    } else if (!strcmp(w, "pf")) {
      uci_cmd_pf(engine, tokens, count);
    } else if (!strcmp(w, "datagen")) {
      if (uci_require_idle(engine, "datagen")) datagen_command(tokens + 1, count - 1);
    } else if (!strcmp(w, "genfens")) {
      if (uci_require_idle(engine, "genfens")) genfens_command(tokens + 1, count - 1);
#ifdef TAVREL_TUNE
    } else if (!strcmp(w, "spsa")) {
      uci_options_print_spsa();
#endif
    } else {
      continue;
    }
    return true;
  }
  return true;
}
