// The start and the end of a search, for either search: the helpers started on their own
// copies of the root, the main search run on this thread, and the answer line.
#include "search/core/launch.h"

#include <atomic>

#include "board/clock.h"
#include "search/core/report.h"
#include "search/core/searchstate.h"
#include "search/core/tablebases.h"
#include "search/core/transpositions.h"
#include "threads/pool.h"

namespace {

std::atomic<uint64_t> total_nodes{0};

}  // namespace

namespace {

// What the helpers of one search share: its root, its limits (the root moves to look at) and
// the search they run.
struct HelperJob {
  const Board* root;
  const SearchLimits* limits;
  RootIterate iterate[2];
};

// A helper thread's part: its own copy of the root, its own state.
void helper_search(int index, const HelperJob& job) {
  this_search = &search_helper_state(index);
  transpositions_set_writer(index);
  Board copy = *job.root;
  job.iterate[copy.to_move](&copy, 255, false, *job.limits, index);
}

}  // namespace

Move search_launch(const Board* board, uint8_t max_depth, bool report, RootIterate white,
                   RootIterate black) {
  Board copy = *board;
  SearchLimits limits = search_limits_take();
  // A root the endgame tables know keeps the moves that hold its result.
  tablebases_rank_root(board, limits);
  // Lives until the main search has waited for every helper.
  HelperJob job{board, &limits, {white, black}};
  const auto helper = [&job](int index) { helper_search(index, job); };
  if (pool_helpers() > 0) {
    search_helpers_prepare(limits.nodes);
    pool_start_helpers(PoolJob(helper));
  }
  const Move move = job.iterate[copy.to_move](&copy, max_depth, report, limits, 0);
  async_is_currently_searching.store(false);
  async_is_stop_command_given.store(false);
  return move;
}

int64_t search_thread_begin(const SearchLimits& limits, int helper) {
  // Reports made without a timed iteration count from the start of the whole search.
  const int64_t search_start = clock_now_ms();
  if (helper == 0) {
    search_state.search_start = search_start;
    search_state.nodes_before = 0;
    search_state.node_budget = limits.nodes;
    search_state.node_limit = search_iteration_node_limit(limits);
    search_begin_iteration();
  }
  this_search->seldepth = 0;
  return search_start;
}

uint64_t search_end(const SearchLimits& limits) {
  search_state.node_limit = UINT64_MAX;
  // Every helper has stopped before the search counts as ended; their counts are read before
  // the front end may rebuild the pool.
  if (pool_helpers() > 0) {
    async_is_stop_command_given.store(true);
    pool_wait_helpers();
  }
  const uint64_t helper_nodes = search_helper_nodes();
  // A limit's stop is not the "stop" a held answer waits for; releasing the hold carries that.
  if (limits.hold_answer) search_answer_lower_limit_stop();
  search_answer_wait();
  timecontrol_clear();
  // The search runs until its answer is out (search_launch clears the flags then); a command
  // that needs an idle engine waits for it from here on instead of being refused.
  async_is_stop_command_given.store(true);
  return helper_nodes;
}

Move search_finish(const SearchLimits& limits, const SearchResult& result, Move best_move,
                   bool report, uint64_t nodes) {
  search_add_total_nodes(nodes + search_end(limits));
  if (report) {
    search_print_bestmove(result.move, result.ponder);
    return result.move;
  }
  return best_move;
}

uint64_t search_total_nodes() { return total_nodes.load(); }

void search_add_total_nodes(uint64_t nodes) { total_nodes.fetch_add(nodes); }
