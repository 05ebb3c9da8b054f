// The program: the transposition table, the banner, the command-line modes and the command loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/output.h"
#include "book/book.h"
#include "search/async.h"
#include "search/searchstate.h"
#include "search/transpositions.h"
#include "uci/engine_state.h"
#include "uci/epd.h"
#include "uci/uci.h"

namespace {

void print_banner() {
  OutputText out;
  out.text("___ ____ _  _ ____ ____ _    \n");
  out.text(" |  |__| |  | |__/ |___ |    \n");
  out.text(" |  |  |  \\/  |  \\ |___ |___ \n");
  out.text("\n");
  out.printf("Tavrel chess engine by %s (v%s)\n", TAVREL_AUTHOR, TAVREL_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  transpositions_init();
  uci_allocate();
  print_banner();

  if (argc > 1) {
    if (!strcmp(argv[1], "-v")) return 0;
    if (!strcmp(argv[1], "--epd")) {
      testsuite_epd(argc - 2, argv + 2);
      return 0;
    }
  }

  char startpos[] = "position startpos";
  uci_handlecommand(startpos);

  // Lines of any length, read whole: a long game's move list is one command.
  char* line = nullptr;
  size_t room = 0;
  while (getline(&line, &room, stdin) >= 0 && uci_handlecommand(line)) {
  }
  free(line);

  // Nothing is released under a running search; no thread outlives the command loop.
  uci_stop_search_and_wait();
  search_async_release();
  search_set_threads(1);
  uci_release();
  opening_release();
  transpositions_release();
  return 0;
}
