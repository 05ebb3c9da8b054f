#include "selfplay/genfens.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/output.h"
#include "search/search.h"
#include "selfplay/numbers.h"
#include "selfplay/openings.h"
#include "selfplay/play.h"

namespace {

// Random plies from the initial position, and from a book position, one more at random.
constexpr int PLIES_FROM_START = 8;
constexpr int PLIES_FROM_BOOK = 2;
// The short search that judges a candidate, and the margin it must stay within.
constexpr uint64_t JUDGE_NODES = 2000;
constexpr int BALANCED = 100;
// Candidates drawn per position asked for before giving up.
constexpr uint64_t TRIES_PER_POSITION = 1000;
constexpr uint64_t MAX_COUNT = 10000000;

}  // namespace

void genfens_command(char** args, int count) {
  constexpr const char* USAGE = "(genfens N seed S book <file|None>)";
  uint64_t n = 0, seed = 0;
  if (count < 1 || !selfplay_read_number(args[0], 0, MAX_COUNT, &n) || n == 0) {
    output_printf("info string genfens: bad count %s %s\n", count < 1 ? "(none)" : args[0], USAGE);
    return;
  }
  const char* book = nullptr;
  bool has_seed = false, has_book = false;
  // Words after the book are the testing framework's own extra settings, passed over.
  for (int i = 1; i < count && !has_book; i += 2) {
    const char* value = i + 1 < count ? args[i + 1] : nullptr;
    if (!strcmp(args[i], "seed")) {
      has_seed = selfplay_read_number(value, 0, UINT64_MAX, &seed);
      if (!has_seed) {
        output_printf("info string genfens: bad seed %s %s\n", value ? value : "(none)", USAGE);
        return;
      }
    } else if (!strcmp(args[i], "book")) {
      if (!value) {
        output_printf("info string genfens: no file after book %s\n", USAGE);
        return;
      }
      book = strcmp(value, "None") ? value : nullptr;
      has_book = true;
    } else {
      output_printf("info string genfens: unknown word %s %s\n", args[i], USAGE);
      return;
    }
  }
  if (!has_seed) {
    output_printf("info string genfens: no seed %s\n", USAGE);
    return;
  }
  OpeningSet set;
  std::string problem;
  if (book && !openings_load(book, &set, &problem)) {
    output_printf("info string genfens: %s\n", problem.c_str());
    return;
  }
  // One thread and a table from nothing: the same positions for the same seed.
  const int threads = search_thread_count();
  if (threads > 1) search_set_threads(1);
  selfplay_forget();
  SelfplayRandom random(seed, 0);
  const int plies = book ? PLIES_FROM_BOOK : PLIES_FROM_START;
  uint64_t found = 0;
  for (uint64_t tries = 0; found < n && tries < n * TRIES_PER_POSITION; tries++) {
    Opening opening;
    if (!openings_random(set, random, plies + static_cast<int>(random.below(2)), &opening))
      continue;
    Move move = MOVE_NONE;
    const int score = selfplay_search(opening.board, JUDGE_NODES, &move);
    if (score > BALANCED || score < -BALANCED) continue;
    output_printf("info string genfens %s\n",
                  openings_fen(opening.board, opening.fullmove).c_str());
    found++;
  }
  if (found < n)
    output_printf("info string genfens: only %llu balanced positions found\n",
                  static_cast<unsigned long long>(found));
  if (threads > 1 && !search_set_threads(threads))
    output_printf("info string genfens: could not restore %d threads\n", threads);
}
