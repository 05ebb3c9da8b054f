// The playing levels' plan, choice and generator.
#include "search/core/level.h"

#include <cmath>
#include <iterator>
#include <random>

namespace {

// The levels as measured: at each row's Elo the node budget and temperature that score evenly
// against the peer's level of that Elo. Between rows the budget grows geometrically and the
// temperature falls linearly.
struct Row {
  int elo;
  double nodes;
  double temperature;
};
// clang-format off
constexpr Row ROWS[] = {
    {1320, 5100, 57},
    {1400, 10000, 50},
    {1600, 56000, 31},
    {1800, 400000, 10},
};
// clang-format on
constexpr unsigned LINES = 4;

uint64_t fresh_seed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// splitmix64's state: small, fast and good enough for drawing moves.
uint64_t state = fresh_seed();

}  // namespace

bool level_limit_strength = false;
int level_elo = LEVEL_ELO_DEFAULT;
uint32_t level_seed = 0;

LevelPlan level_plan(int elo) {
  const Row* high = ROWS + 1;
  while (high + 1 < std::end(ROWS) && high->elo < elo) high++;
  const Row& low = high[-1];
  double t = static_cast<double>(elo - low.elo) / (high->elo - low.elo);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  LevelPlan plan;
  plan.nodes = static_cast<uint64_t>(low.nodes * std::pow(high->nodes / low.nodes, t));
  plan.lines = LINES;
  plan.temperature = static_cast<int>(low.temperature + (high->temperature - low.temperature) * t);
  return plan;
}

SearchType level_search_type(SearchType configured) {
  return level_limit_strength ? SearchType::classic : configured;
}

unsigned level_pick(const int* scores, unsigned count, int temperature, uint64_t random) {
  if (count <= 1 || temperature <= 0) return 0;
  double weights[256];
  if (count > 256) count = 256;
  double total = 0;
  for (unsigned i = 0; i < count; i++) {
    weights[i] = std::exp(static_cast<double>(scores[i] - scores[0]) / temperature);
    total += weights[i];
  }
  // The top 53 bits as a fraction in [0, 1).
  double r = static_cast<double>(random >> 11) * 0x1.0p-53 * total;
  for (unsigned i = 0; i < count; i++) {
    if (r < weights[i]) return i;
    r -= weights[i];
  }
  return count - 1;
}

void level_new_game() { state = level_seed != 0 ? level_seed : fresh_seed(); }

uint64_t level_next_random() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
