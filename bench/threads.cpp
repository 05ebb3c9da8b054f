// Scaling with the Threads option: nodes per second over a fixed time, time to a fixed depth
// and threaded perft time, for 1, 2, 4 and 8 threads, each also as a ratio to one thread. The
// machine's load average is printed with the figures, since other work skews them.
// Usage: bench_threads [ms per position] [depth]  (defaults 1000 and 12)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench_clock.h"
#include "board/fen.h"
#include "movegen/perft.h"
#include "search/core/transpositions.h"
#include "search/search.h"

namespace {

constexpr int THREADS[] = {1, 2, 4, 8};

// Opening, middlegames and an endgame.
constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

const struct {
  const char* fen;
  int depth;
} PERFTS[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6},
};

void fresh_search() {
  transpositions_clear();
  search_forget();
}

// Nodes per second of every position searched for `ms` from an empty table.
double search_nps(int ms) {
  uint64_t nodes = 0;
  double seconds = 0;
  for (const char* fen : POSITIONS) {
    const Board b = parsing_from_fen_text(fen);
    fresh_search();
    const uint64_t before = search_total_nodes();
    const double t0 = now_s();
    SearchHandle h = search_async_depth(&b, 128, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    search_async_stop_and_wait();
    h.get();
    seconds += now_s() - t0;
    nodes += search_total_nodes() - before;
  }
  return nodes / seconds;
}

// Seconds for every position to reach `depth` from an empty table.
double time_to_depth(int depth) {
  double seconds = 0;
  for (const char* fen : POSITIONS) {
    const Board b = parsing_from_fen_text(fen);
    fresh_search();
    const double t0 = now_s();
    search_run(SearchType::classic, &b, static_cast<uint8_t>(depth), false);
    seconds += now_s() - t0;
  }
  return seconds;
}

double perft_time() {
  double seconds = 0;
  for (const auto& p : PERFTS) {
    const Board b = parsing_from_fen_text(p.fen);
    const double t0 = now_s();
    perft(&b, p.depth, false);
    seconds += now_s() - t0;
  }
  return seconds;
}

void print_load() {
  double load[3] = {0, 0, 0};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
    std::fclose(f);
  }
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 12;
  transpositions_init();
  print_load();
  std::printf("threads  search nps (x)        depth %d s (x)     perft s (x)\n", depth);
  double nps1 = 0, depth1 = 0, perft1 = 0;
  for (int threads : THREADS) {
    if (!search_set_threads(threads)) {
      std::printf("%d threads could not be started\n", threads);
      return 1;
    }
    const double nps = search_nps(ms);
    const double d = time_to_depth(depth);
    const double p = perft_time();
    if (threads == 1) nps1 = nps, depth1 = d, perft1 = p;
    std::printf("%7d  %10.0f (%4.2f)  %8.3f (%4.2f)  %8.3f (%4.2f)\n", threads, nps, nps / nps1, d,
                depth1 / d, p, perft1 / p);
    std::fflush(stdout);
  }
  print_load();
  search_async_release();
  search_set_threads(1);
  transpositions_release();
  return 0;
}
