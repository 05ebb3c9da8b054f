// The engine's searcher: each call is the search layer's own, most of them its Searcher's.
#include "engine/searcher.h"

#include "search/search.h"

EngineSearcher::EngineSearcher() { transpositions_init(); }

// The targets are variables of the search layer, not members, so two EngineSearcher objects would
// share them. Table size and thread count are not applied here: hash_mb and threads go through
// resize_table and set_threads instead.
void EngineSearcher::configure(const EngineOptions& options) {
  configured_contempt = options.configured_contempt;
  configured_search_type = options.configured_search_type;
  search_standard_info = options.standard_info;
  search_multipv = options.multipv;
  level_limit_strength = options.limit_strength;
  level_elo = options.elo;
  // Storing the seed does not restart the generator. That happens in level_new_game, so a changed
  // seed needs reseed_level or new_game afterwards.
  level_seed = options.level_seed;
  tablebases_probe_depth = options.syzygy_probe_depth;
  tablebases_rule50 = options.syzygy_rule50;
}

bool EngineSearcher::resize_table(int megabytes) { return transpositions_resize(megabytes); }
void EngineSearcher::clear_table() { transpositions_clear(); }
void EngineSearcher::clean_table_slice() { transpositions_clean_slice(); }
void EngineSearcher::clean_table() { transpositions_clean(); }

bool EngineSearcher::set_threads(int threads) { return searcher.set_threads(threads); }
int EngineSearcher::thread_count() const { return search_thread_count(); }

// Emptying the table keeps entries of the last game out of the next one. reseed_level restarts the
// same generator but leaves the table as it is.
void EngineSearcher::new_game() {
  transpositions_clear();
  level_new_game();
}
void EngineSearcher::reseed_level() { level_new_game(); }
uint64_t EngineSearcher::next_level_random() { return level_next_random(); }

bool EngineSearcher::searching() const { return searcher.searching.load(); }
bool EngineSearcher::stopping() const { return searcher.stop_requested.load(); }

void EngineSearcher::stop() { searcher.stop(); }
void EngineSearcher::raise_stop() { searcher.stop_requested.store(true); }
void EngineSearcher::stop_and_wait() { searcher.stop_and_wait(); }
HeldAnswer EngineSearcher::ponderhit() { return searcher.ponderhit(); }
SearchHandle EngineSearcher::ready(Move move) const { return search_ready_handle(move); }
uint64_t EngineSearcher::reported_nodes() const { return search_reported_nodes(); }

bool EngineSearcher::clocked() const { return searcher.limiter.is_in_time_manage_mode.load(); }
// The allotment is not touched here, so it has to be given separately through set_allotted.
void EngineSearcher::start_clock(int64_t begin) {
  searcher.limiter.is_in_time_manage_mode.store(true);
  searcher.limiter.start.store(begin);
}
int64_t EngineSearcher::allotted() const { return searcher.limiter.allotted_time.load(); }
void EngineSearcher::set_allotted(int64_t ms) { searcher.limiter.allotted_time.store(ms); }
int64_t EngineSearcher::clock_start() const { return searcher.limiter.start.load(); }
void EngineSearcher::set_clock_start(int64_t ms) { searcher.limiter.start.store(ms); }
void EngineSearcher::stop_at(int64_t deadline) { searcher.limiter.stop_at(deadline); }
void EngineSearcher::clear_clock() { searcher.limiter.clear(); }

// The searcher goes first because its threads use the table: freeing the table while one still ran
// would leave that thread on freed memory.
void EngineSearcher::release() {
  searcher.release();
  transpositions_release();
}
