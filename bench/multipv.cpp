// Cost of the MultiPV option: seconds for a few positions to reach a fixed depth from an empty
// table with 1, 3 and 5 lines, each also as a ratio to one line, for the Classic and the Strong
// search. The search's own lines go to /dev/null.
// Usage: bench_multipv [classic depth] [strong depth]  (default 9 and 14)
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "board/fen.h"
#include "search/core/transpositions.h"
#include "search/search.h"

namespace {

constexpr int LINES[] = {1, 3, 5};

// Opening, middlegames and an endgame.
constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

void fresh_search() {
  transpositions_clear();
  search_forget();
}

// Seconds for every position to reach `depth` with the search printing (the lines need it).
double time_to_depth(SearchType type, int depth, uint64_t* nodes) {
  std::fflush(stdout);
  const int saved = dup(1);
  FILE* sink = std::fopen("/dev/null", "w");
  if (saved < 0 || !sink) {
    std::fprintf(stderr, "cannot silence the search\n");
    std::exit(1);
  }
  dup2(fileno(sink), 1);
  const uint64_t before = search_total_nodes();
  double seconds = 0;
  for (const char* fen : POSITIONS) {
    const Board b = parsing_from_fen_text(fen);
    fresh_search();
    const double t0 = now_s();
    search_run(type, &b, static_cast<uint8_t>(depth), true);
    seconds += now_s() - t0;
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(sink);
  *nodes = search_total_nodes() - before;
  return seconds;
}

// One table: each line count against one line.
void lines_table(const char* name, SearchType type, int depth) {
  std::printf("%s\nlines  depth %d s (x)      nodes (x)\n", name, depth);
  double first = 0;
  uint64_t first_nodes = 0;
  for (int lines : LINES) {
    search_multipv = lines;
    uint64_t nodes = 0;
    const double s = time_to_depth(type, depth, &nodes);
    if (lines == 1) first = s, first_nodes = nodes;
    std::printf("%5d  %8.3f (%5.2f)  %10llu (%5.2f)\n", lines, s, s / first,
                static_cast<unsigned long long>(nodes),
                static_cast<double>(nodes) / static_cast<double>(first_nodes));
    std::fflush(stdout);
  }
  search_multipv = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int classic_depth = argc > 1 ? std::atoi(argv[1]) : 9;
  const int strong_depth = argc > 2 ? std::atoi(argv[2]) : 14;
  transpositions_init();
  lines_table("Classic", SearchType::classic, classic_depth);
  lines_table("Strong", SearchType::strong, strong_depth);
  transpositions_release();
  return 0;
}
