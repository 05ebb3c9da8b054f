// The engine: the current position, the option values, the searcher and the handle of the last
// answer. The front end (uci/) reads commands and calls it; every member is used by the command
// thread alone.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "engine/options.h"
#include "engine/searcher.h"
#include "search/search.h"

class Engine {
 public:
  // The default options, handed to the search; the position is empty until one is set.
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Written by the option table (uci/options.cpp), which then calls the row's hook below.
  EngineOptions options;
  EngineSearcher searcher;

  // A search copies it as it starts, so it changes only while no search runs.
  Board curr_board{};
  // Moves played on curr_board since it was set up: its history_index counts them only modulo
  // the size of the history ring.
  int64_t curr_plies = 0;
  // The handle of the last answer's move.
  SearchHandle currmove;
  // The launch that ponders, so that "ponderhit" acts on nothing else, and whether its line
  // runs on a clock that "ponderhit" starts.
  uint64_t pondering_launch = 0;
  bool pondering_clocked = false;

  // The current position becomes `board`, with no move played since.
  void set_position(const Board& board);
  // Plays `move` on the current position (makemove_makef: the null move is fatal).
  void play_move(Move move);
  // A new game: the table emptied and the level's generator seeded anew.
  void new_game();

  // What a change of an option does beyond its value (`before`: the values before it). Each
  // reports what it could not do and keeps the value in use.
  void apply_search_options(const EngineOptions& before);
  void apply_hash(const EngineOptions& before);
  void apply_threads(const EngineOptions& before);
  void apply_own_book(const EngineOptions& before);
  void apply_chess960(const EngineOptions& before);
  void apply_level_seed(const EngineOptions& before);
  void apply_syzygy_path(const EngineOptions& before);
  void apply_syzygy_limit(const EngineOptions& before);
  void apply_eval_file(const EngineOptions& before);
  void clear_hash(const EngineOptions& before);
#ifdef TAVREL_TUNE
  // A number of the Strong search changed (it is written in place).
  void apply_strong_params(const EngineOptions& before);
#endif

  // Stops any search and ends every thread and table (the end of the program).
  void release();
};
