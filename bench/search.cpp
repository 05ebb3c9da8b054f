// Search speed: nodes per second of the "bench" list (search list 3, total nodes over total
// time) against Debian's ethereal-chess running its own "bench" in the same run, when installed.
// Usage: bench_search [rounds]  (default 2; rounds alternate the two programs, the best of each
// is reported)
#include "search/search.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_clock.h"
#include "search/classic/searchtests.h"
#include "search/core/transpositions.h"

namespace {

constexpr const char* ETHEREAL = "/usr/games/ethereal-chess";

struct Run {
  uint64_t nodes = 0;
  double seconds = 0;
  long solved = 0, total = 0;
};

// List 3 from an empty table and no killers, with the suite's own printing sent to /dev/null.
Run run_list3() {
  transpositions_clear();
  search_forget();
  std::fflush(stdout);
  const int saved = dup(1);
  FILE* sink = std::fopen("/dev/null", "w");
  if (saved < 0 || !sink) {
    std::fprintf(stderr, "cannot silence the suite\n");
    std::exit(1);
  }
  dup2(fileno(sink), 1);
  const uint64_t before = search_total_nodes();
  const double start = now_s();
  const SearchTally tally = testsuite_search(BENCH_LIST);
  Run r;
  r.seconds = now_s() - start;
  r.nodes = search_total_nodes() - before;
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(sink);
  r.solved = static_cast<long>(tally.success);
  r.total = static_cast<long>(tally.total);
  return r;
}

// Ethereal's own figure: the "NPS" line of its bench; 0 when it cannot be had.
double ethereal_nps() {
  if (access(ETHEREAL, X_OK) != 0) return 0;
  FILE* p = popen((std::string(ETHEREAL) + " bench 2>&1").c_str(), "r");
  if (!p) return 0;
  double nps = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, p))
    if (!std::strncmp(line, "NPS", 3)) {
      const char* colon = std::strchr(line, ':');
      if (colon) nps = std::atof(colon + 1);
    }
  pclose(p);
  return nps;
}

}  // namespace

int main(int argc, char** argv) {
  transpositions_init();

  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const bool have_ethereal = access(ETHEREAL, X_OK) == 0;
  if (!have_ethereal) std::printf("(%s not found: own figures only)\n", ETHEREAL);

  Run best;
  double best_theirs = 0;
  for (int r = 0; r < rounds; r++) {
    const Run run = run_list3();
    const double nps = static_cast<double>(run.nodes) / run.seconds;
    std::printf("round %d: tavrel bench %llu nodes %.3f s %.0f nps, SEARCH TESTS %ld/%ld", r + 1,
                static_cast<unsigned long long>(run.nodes), run.seconds, nps, run.solved,
                run.total);
    if (best.seconds == 0 || run.seconds < best.seconds) best = run;
    if (have_ethereal) {
      const double theirs = ethereal_nps();
      std::printf("; ethereal bench %.0f nps", theirs);
      best_theirs = std::max(best_theirs, theirs);
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  const double mine = static_cast<double>(best.nodes) / best.seconds;
  std::printf("best of %d rounds: tavrel %.0f nps (%llu nodes in %.3f s)", rounds, mine,
              static_cast<unsigned long long>(best.nodes), best.seconds);
  if (best_theirs > 0)
    std::printf("  ethereal %.0f nps  ratio %.2f (target 3.00)", best_theirs, mine / best_theirs);
  std::printf("\n");
  // The signature of the list, as "bench" ends.
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(best.nodes));
  transpositions_release();
  return 0;
}
