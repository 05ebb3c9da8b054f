// Builds the start-up tables once for every test binary that includes it.
#pragma once

#include "board/oracle.h"
#include "eval/tables.h"

inline bool build_startup_tables() {
  static const bool built = [] {
    oracle_init_steps();
    eval_build_king_pawn_shield();
    oracle_init_rays_and_keys();
    return true;
  }();
  return built;
}

inline const bool startup_tables_ready = build_startup_tables();
