// Playing levels: what UCI_LimitStrength and UCI_Elo make of a search. A level searches a node
// budget that shrinks as the Elo falls, looks at the best few root moves and plays one of them,
// drawn with weights that fall with its score below the best at a temperature that rises as the
// Elo falls. Levels play the Classic search, which never changes, so their calibration holds.
#pragma once

#include <cstdint>

#include "search/core/searchtype.h"

// The UCI_Elo range the levels are calibrated over, and its default.
constexpr int LEVEL_ELO_MIN = 1320;
constexpr int LEVEL_ELO_MAX = 1800;
constexpr int LEVEL_ELO_DEFAULT = 1600;

// The options: UCI_LimitStrength, UCI_Elo and Level Seed (0: a new seed every game).
extern bool level_limit_strength;
extern int level_elo;
extern uint32_t level_seed;

struct LevelPlan {
  uint64_t nodes;   // per move, over every thread
  unsigned lines;   // root moves the choice is among
  int temperature;  // centipawns
};

// The level of `elo`, between the measured ones as level.cpp's table says.
LevelPlan level_plan(int elo);

// The search a "go" runs: the Classic one while the strength is limited.
SearchType level_search_type(SearchType configured);

// Index of the line chosen among `count` (at least 1) scores, best first: line i weighs
// exp((scores[i] - scores[0]) / temperature), and `random` (uniform over 64 bits) picks by the
// weights. A temperature of 0 or below chooses line 0.
unsigned level_pick(const int* scores, unsigned count, int temperature, uint64_t random);

// The game's generator: seeded anew at every new game (from Level Seed when it is set), and one
// number drawn for each limited search.
void level_new_game();
uint64_t level_next_random();
