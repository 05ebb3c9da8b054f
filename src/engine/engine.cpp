// The engine's position and what its options do.
#include "engine/engine.h"

#include "board/castling.h"
#include "board/output.h"
#include "book/book.h"
#include "movegen/makemove.h"
#include "nnue/network.h"
#include "search/search.h"

Engine::Engine() { searcher.configure(options); }

void Engine::set_position(const Board& board) {
  curr_board = board;
  curr_plies = 0;
}

void Engine::play_move(Move move) {
  makemove_makef(&curr_board, move);
  curr_plies++;
}

void Engine::new_game() { searcher.new_game(); }

void Engine::apply_search_options(const EngineOptions&) { searcher.configure(options); }

void Engine::apply_hash(const EngineOptions& before) {
  if (searcher.resize_table(options.hash_mb)) return;
  output_printf("info string hash of %d MiB could not be allocated, table kept\n", options.hash_mb);
  options.hash_mb = before.hash_mb;
}

void Engine::apply_threads(const EngineOptions&) {
  if (searcher.set_threads(options.threads)) return;
  output_printf("info string %d threads could not be started, %d run\n", options.threads,
                searcher.thread_count());
  options.threads = searcher.thread_count();
}

void Engine::apply_own_book(const EngineOptions&) { opening_set_enabled(options.own_book); }

// Positions read from now on castle by the rules of the mode; so does the current one.
void Engine::apply_chess960(const EngineOptions&) {
  castling_set_chess960(options.chess960);
  castling_set_board_mode(&curr_board, options.chess960);
}

// The level's generator starts again from the seed at once, as at a new game.
void Engine::apply_level_seed(const EngineOptions&) {
  searcher.configure(options);
  searcher.reseed_level();
}

void Engine::apply_syzygy_path(const EngineOptions&) {
  tablebases_set_path(options.syzygy_path.c_str());
}

void Engine::apply_syzygy_limit(const EngineOptions&) {
  tablebases_set_probe_limit(options.syzygy_probe_limit);
}

// A file that cannot be read leaves the network in use as it was.
void Engine::apply_eval_file(const EngineOptions& before) {
  const std::string error = nnue_load(options.eval_file);
  if (error.empty()) {
    output_printf("info string EvalFile %s in use\n", nnue_network_name().c_str());
    return;
  }
  output_printf("info string EvalFile not loaded: %s; %s kept\n", error.c_str(),
                nnue_network_name().c_str());
  options.eval_file = before.eval_file;
}

void Engine::clear_hash(const EngineOptions&) { searcher.clear_table(); }

#ifdef TAVREL_TUNE
void Engine::apply_strong_params(const EngineOptions&) { strong_params_changed(); }
#endif

void Engine::release() {
  searcher.release();
  opening_release();
}
