// The transposition table. None of these functions may run while a search uses the table:
// the table has no lock, and the front end calls the maintenance, clear and resize entry points
// only between searches.
#include "search/transpositions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/require.h"

namespace {

constexpr int WINDOW = 16;
constexpr uint8_t AGE_STORED = 12;
constexpr uint8_t AGE_REFRESH_LIMIT = 11;
constexpr uint8_t AGE_REPLACEABLE = 3;
constexpr int DEFAULT_ENTRIES = TT_DEFAULT_MB * 65536;

// calloc: the pages of a fresh table stay untouched until the search writes them.
TranspositionEntry* array = nullptr;
int32_t size = DEFAULT_ENTRIES;
int32_t maintenance_freq = DEFAULT_ENTRIES / 24;
int32_t put_counter = 0;

// key % size without a division on the probe path: with c = ceil(2^128 / size), the remainder
// is the high 64 bits of (c * key mod 2^128) * size (exact for every 64-bit key and size).
unsigned __int128 reciprocal = 0;

unsigned __int128 reciprocal_of(int32_t entries) {
  return ~static_cast<unsigned __int128>(0) / static_cast<uint64_t>(entries) + 1;
}

inline uint32_t natural_slot(uint64_t key) {
  const unsigned __int128 low = reciprocal * key;
  const uint64_t d = static_cast<uint64_t>(size);
  const unsigned __int128 bottom =
      (static_cast<unsigned __int128>(static_cast<uint64_t>(low)) * d) >> 64;
  const unsigned __int128 top =
      static_cast<unsigned __int128>(static_cast<uint64_t>(low >> 64)) * d;
  return static_cast<uint32_t>((bottom + top) >> 64);
}

inline uint32_t next_slot(uint32_t i) { return i + 1 == static_cast<uint32_t>(size) ? 0 : i + 1; }

TranspositionEntry* allocate(int64_t entries) {
  return static_cast<TranspositionEntry*>(
      std::calloc(static_cast<size_t>(entries), sizeof(TranspositionEntry)));
}

// Slot that a store of `key` writes: its own copy, or the first empty or long-unused slot of the
// window, else the spill slot after the window.
uint32_t store_slot(uint64_t key) {
  const uint32_t s = natural_slot(key);
  uint32_t e = s + WINDOW;
  if (e >= static_cast<uint32_t>(size)) e -= size;
  if (e == s) return s;
  if (s < e) {
    for (uint32_t i = s; i < e; i++)
      if (array[i].key == key || array[i].age <= AGE_REPLACEABLE) return i;
  } else {
    for (uint32_t i = s; i != e; i = next_slot(i))
      if (array[i].key == key || array[i].age <= AGE_REPLACEABLE) return i;
  }
  return e;
}

}  // namespace

void transpositions_init() {
  transpositions_release();
  size = DEFAULT_ENTRIES;
  reciprocal = reciprocal_of(size);
  maintenance_freq = size / 24;
  put_counter = 0;
  array = allocate(size);
  require(array != nullptr, "info string cannot allocate the transposition table\n");
}

void transpositions_release() {
  std::free(array);
  array = nullptr;
}

int transpositions_probe(uint64_t key) {
  const uint32_t s = natural_slot(key);
  uint32_t e = s + WINDOW;
  if (e >= static_cast<uint32_t>(size)) e -= size;
  if (e == s) return static_cast<int>(s);
  if (s < e) {
    for (uint32_t i = s; i < e; i++)
      if (array[i].key == key || array[i].age == 0) return static_cast<int>(i);
  } else {
    for (uint32_t i = s; i != e; i = next_slot(i))
      if (array[i].key == key || array[i].age == 0) return static_cast<int>(i);
  }
  return static_cast<int>(e);
}

TranspositionEntry& transpositions_entry(int index) { return array[index]; }

TranspositionEntry* transpositions_lookup(uint64_t key) {
  TranspositionEntry& e = array[transpositions_probe(key)];
  if (e.key != key) return nullptr;
  if (e.age <= AGE_REFRESH_LIMIT) e.age += 2;
  return &e;
}

void transpositions_prefetch(uint64_t key) { __builtin_prefetch(&array[natural_slot(key)]); }

void transpositions_prefetch_window(uint64_t key) {
  const uint32_t s = natural_slot(key);
  for (int i = 0; i <= WINDOW; i += 4) __builtin_prefetch(&array[(s + i) % size]);
}

int transpositions_size() { return size; }

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t flag) {
  if (++put_counter == maintenance_freq) transpositions_clean();
  TranspositionEntry& e = array[store_slot(key)];
  e.key = key;
  e.move = move;
  e.score = score;
  e.flag = flag;
  e.depth = depth;
  e.age = AGE_STORED;
}

void transpositions_clean() {
  const uint32_t n = static_cast<uint32_t>(size);
  for (uint32_t i = 0; i < n; i++) {
    TranspositionEntry& e = array[i];
    if (e.age == 0) continue;
    if (--e.age == 0) continue;
    // Move the survivor back to the first hole between its natural slot and here, so that
    // the short probe window keeps finding it.
    for (uint32_t j = natural_slot(e.key); j != i; j = next_slot(j)) {
      if (array[j].age == 0) {
        array[j] = e;
        e.age = 0;
        break;
      }
    }
  }
  put_counter = 0;
}

void transpositions_clear() {
  std::memset(static_cast<void*>(array), 0, static_cast<size_t>(size) * sizeof(TranspositionEntry));
  put_counter = 0;
}

bool transpositions_resize(int megabytes) {
  if (megabytes < 1 || megabytes > 32766) return false;
  const int64_t entries = static_cast<int64_t>(megabytes) * 65536;
  // The new storage is had before the old one goes, so a failure leaves a working table.
  TranspositionEntry* fresh = allocate(entries);
  if (!fresh) return false;
  std::free(array);
  array = fresh;
  size = static_cast<int32_t>(entries);
  reciprocal = reciprocal_of(size);
  maintenance_freq = size / 24;
  put_counter = 0;
  return true;
}

void transpositions_reset_put_counter() { put_counter = 0; }

void transpositions_print_line(int index) {
  // Only slots 0..size-1 exist; other indexes are taken modulo the size.
  index = static_cast<int>(((static_cast<int64_t>(index) % size) + size) % size);
  const TranspositionEntry& e = array[index];
  const int nat = static_cast<int>(natural_slot(e.key));
  const char first = e.depth == 0 ? ' ' : (e.age != 0 ? 'A' : 'O');
  const char second = (index == nat && e.age != 0) ? 'N' : ' ';
  std::printf("[ %c %c | i: %6d | nat: %6d | age: %7d | d: %2d | ", first, second, index, nat,
              e.age, e.depth);
  std::printf(" | hash: %20llu] ", static_cast<unsigned long long>(e.key));
  const unsigned m = e.move;
  std::printf("%c%c%c%c", 'a' + (m & 7), '1' + ((m >> 3) & 7), 'a' + ((m >> 6) & 7),
              '1' + ((m >> 9) & 7));
  const unsigned promo = (m >> 12) & 7;
  if (promo >= 1 && promo <= 5) std::printf("%c", "?qrbnp"[promo]);
  std::printf(" eval %d\n", e.score);
}

void transpositions_print_status() {
  int64_t occupied = 0, natural = 0, age_sum = 0, offset_sum = 0, largest = 0;
  const uint32_t n = static_cast<uint32_t>(size);
  for (uint32_t i = 0; i < n; i++) {
    const TranspositionEntry& e = array[i];
    if (e.age == 0) continue;
    occupied++;
    age_sum += e.age;
    const uint32_t s = natural_slot(e.key);
    if (s == i) {
      natural++;
      continue;
    }
    const int64_t offset = i > s ? int64_t{i} - s : int64_t{i} - s + size;
    offset_sum += offset;
    if (offset > largest) largest = offset;
  }
  const int64_t size_div = size / 100;
  const int64_t occ_div = occupied / 100;
  std::printf("entries = %d/%d (%d%%)\n", static_cast<int>(occupied), size,
              static_cast<int>(size_div ? occupied / size_div : 0));
  std::printf("natural = %d/%d (%d%%)\n", static_cast<int>(natural), static_cast<int>(occupied),
              static_cast<int>(occ_div ? natural / occ_div : 0));
  std::printf("average offset = %d, largest = %d\n",
              static_cast<int>(occupied ? offset_sum / occupied : 0), static_cast<int>(largest));
  std::printf("average age = %d\n", static_cast<int>(occupied ? age_sum / occupied : 0));
}

void transpositions_print_row(uint64_t key, int offset) {
  const int64_t r = static_cast<int64_t>(transpositions_probe(key)) + offset;
  auto line = [](int64_t i) {
    transpositions_print_line(static_cast<int>(((i % size) + size) % size));
  };
  for (int64_t i = r - 4; i < r; i++) line(i);
  std::printf("*\n");
  line(r);
  std::printf("*\n");
  for (int64_t i = r + 1; i <= r + 4; i++) line(i);
}
