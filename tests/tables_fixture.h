// Builds the start-up tables once for every test binary that includes it.
#pragma once

#include "board/oracle.h"

inline bool build_startup_tables() {
  static const bool built = [] {
    oracle_init_tables();
    return true;
  }();
  return built;
}

inline const bool startup_tables_ready = build_startup_tables();
