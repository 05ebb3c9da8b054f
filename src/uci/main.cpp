// The program: the engine, the banner, the command-line modes and the command loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/output.h"
#include "selfplay/datagen.h"
#include "uci/epd.h"
#include "uci/front_end.h"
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

// Whether the first argument is a command: then each argument is a command line, run in order,
// and the engine ends without reading standard input ("tavrel bench", as test frameworks call
// it).
bool is_command_argument(const char* arg) {
#ifdef TAVREL_TUNE
  static const char* const COMMANDS[] = {"bench", "datagen", "genfens", "setoption", "spsa"};
#else
  static const char* const COMMANDS[] = {"bench", "datagen", "genfens", "setoption"};
#endif
  const size_t length = strcspn(arg, " ");
  for (const char* c : COMMANDS)
    if (strlen(c) == length && !strncmp(arg, c, length)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !strcmp(argv[1], DATAGEN_WORKER_ARGUMENT))
    return datagen_worker_main(argc - 2, argv + 2);
  UciEngine uci;
  print_banner();

  if (argc > 1) {
    if (!strcmp(argv[1], "-v")) return 0;
    if (!strcmp(argv[1], "--epd")) {
      testsuite_epd(argc - 2, argv + 2);
      return 0;
    }
  }

  char startpos[] = "position startpos";
  uci_handlecommand(uci, startpos);

  if (argc > 1 && is_command_argument(argv[1])) {
    for (int i = 1; i < argc && uci_handlecommand(uci, argv[i]); i++) {
    }
  } else {
    // Lines of any length, read whole: a long game's move list is one command.
    char* line = nullptr;
    size_t room = 0;
    while (getline(&line, &room, stdin) >= 0 && uci_handlecommand(uci, line)) {
    }
    free(line);
  }

  // Nothing is released under a running search; no thread outlives the command loop.
  uci.engine.release();
  return 0;
}
