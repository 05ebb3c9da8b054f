// The transposition table: open addressing over a 16-slot window plus one spill slot, with
// lifetime counters aged by a periodic maintenance sweep, one slice at a time. Search threads
// share it without a lock: a slot is two relaxed atomic words, the data and the key XOR the
// data, so an entry torn by two writers fails the key check instead of mixing their fields.
#pragma once

#include <cstdint>
#include <optional>

// One slot's fields, as read from the table (a copy: the slot may change meanwhile).
struct TranspositionEntry {
  uint64_t key;
  uint16_t move;
  int16_t score;
  uint8_t flag;
  uint8_t depth;
  uint8_t age;
  // With a mate score of the Classic search: plies from this position to the mate on its line
  // (the score counts from the depth left and cannot say).
  uint8_t mate_plies = 0;
};
static_assert(sizeof(TranspositionEntry) == 16);

enum TranspositionFlag : uint8_t { exact = 0, upper_bound = 1, lower_bound = 2 };
// Added to the flag of the entries the Strong search writes. Its mate scores count from the node
// and the Classic search's from the depth left, so each search takes scores only from its own
// entries: the Classic search's flag tests match none of the marked ones, and the Strong search
// reads the unmarked ones for their move alone.
constexpr uint8_t TT_STRONG = 4;

constexpr int TT_DEFAULT_MB = 128;

// Allocates the default table (8,388,608 entries).
void transpositions_init();
void transpositions_release();

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t flag,
                        uint8_t mate_plies = 0);
// Slot index for `key`; a hit only when that slot's key equals `key`.
int transpositions_probe(uint64_t key);
TranspositionEntry transpositions_entry(int index);
// Writes every field of slot `index` (tests and diagnostics).
void transpositions_set_entry(int index, const TranspositionEntry& entry);
void transpositions_set_age(int index, uint8_t age);
// The hit entry for `key` with its age refreshed, or nothing.
std::optional<TranspositionEntry> transpositions_lookup(uint64_t key);
// Starts loading the natural slot of `key` into the cache; changes nothing.
void transpositions_prefetch(uint64_t key);
// The same for every slot a probe of `key` may read.
void transpositions_prefetch_window(uint64_t key);
int transpositions_size();
// Permille of used entries, counted over the first 1000.
int transpositions_hashfull();

// One maintenance step: the next slice of the table is aged, and its survivors moved toward
// their natural slots. A table of the default size or smaller is one slice, so a step is a
// pass over the whole table.
void transpositions_clean_slice();
// A pass over the whole table: as many steps as it has slices.
void transpositions_clean();
// Zeroes every entry (several threads for a large table).
void transpositions_clear();
// megabytes in 1..32766; returns false (table unchanged) when the storage cannot be had.
bool transpositions_resize(int megabytes);
// Threads that store (1..TT_WRITERS_MAX): each counts its stores toward the next maintenance
// pass, which comes after about the same number of stores in all. Only between searches.
constexpr int TT_WRITERS_MAX = 256;
void transpositions_set_writers(int count);
// The calling thread's number among the writers (0 unless set; the main search is 0).
void transpositions_set_writer(int index);

void transpositions_print_line(int index);
// The lines of slots 0 to count - 1, written as one block.
void transpositions_print_lines(int count);
void transpositions_print_status();
void transpositions_print_row(uint64_t key, int offset);
