// The transposition table: open addressing over a 16-slot window plus one spill slot, with
// lifetime counters aged by a periodic maintenance pass.
#pragma once

#include <cstdint>

struct TranspositionEntry {
  uint64_t key;
  uint16_t move;
  int16_t score;
  uint8_t flag;
  uint8_t depth;
  uint8_t age;
};
static_assert(sizeof(TranspositionEntry) == 16);

enum TranspositionFlag : uint8_t { exact = 0, upper_bound = 1, lower_bound = 2 };

constexpr int TT_DEFAULT_MB = 128;

// Allocates the default table (8,388,608 entries).
void transpositions_init();
void transpositions_release();

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t flag);
// Slot index for `key`; a hit only when that slot's key equals `key`.
int transpositions_probe(uint64_t key);
TranspositionEntry& transpositions_entry(int index);
// The hit entry for `key` with its age refreshed, or nullptr.
TranspositionEntry* transpositions_lookup(uint64_t key);
// Starts loading the natural slot of `key` into the cache; changes nothing.
void transpositions_prefetch(uint64_t key);
// The same for every slot a probe of `key` may read.
void transpositions_prefetch_window(uint64_t key);
int transpositions_size();

void transpositions_clean();
void transpositions_clear();
// megabytes in 1..32766; returns false (table unchanged) when the storage cannot be had.
bool transpositions_resize(int megabytes);
void transpositions_reset_put_counter();

void transpositions_print_line(int index);
void transpositions_print_status();
void transpositions_print_row(uint64_t key, int offset);
