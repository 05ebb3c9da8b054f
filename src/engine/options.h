// The values of the engine's options, one field each, starting at their defaults. The front
// end's option table (uci/options.cpp) names each field, gives its range and sets it.
#pragma once

#include <cstdint>
#include <string>

#include "nnue/network.h"
#include "search/search.h"

struct EngineOptions {
  int64_t configured_overhead = 0;  // Move Overhead: ms taken off every clocked allotment
  int hash_mb = TT_DEFAULT_MB;
  bool is_ponder_enabled = false;
  bool own_book = false;
  int16_t configured_contempt = 0;  // centipawns, -250..250
  bool standard_info = false;
  int threads = 1;
  bool chess960 = false;
  SearchType configured_search_type = SearchType::classic;
  int multipv = 1;
  std::string syzygy_path;
  int syzygy_probe_depth = 1;
  bool syzygy_rule50 = true;
  int syzygy_probe_limit = 7;
  bool limit_strength = false;
  int elo = LEVEL_ELO_DEFAULT;
  uint32_t level_seed = 0;  // 0: a new seed every game
  std::string eval_file = nnue_builtin_name();
};
