// The transposition table. Probes and stores may run on many search threads at once; clear,
// resize and the printouts run only between searches. The maintenance pass runs inside a store
// (one thread at a time) or between searches.
#include "search/transpositions.h"

#include <atomic>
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

// A slot: `data` packs move (bits 0-15), score (16-31), flag (32-39), depth (40-47) and age
// (48-55); `check` is the key XOR data. All zero is an empty slot of key 0.
struct Slot {
  uint64_t check;
  uint64_t data;
};
static_assert(sizeof(Slot) == 16);

constexpr int AGE_SHIFT = 48;
constexpr uint64_t AGE_MASK = uint64_t{0xFF} << AGE_SHIFT;

// Relaxed is enough: a slot's two words are checked against each other, not ordered.
inline uint64_t load(uint64_t& word) {
  return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed);
}
inline void store(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

inline uint8_t age_of(uint64_t data) { return static_cast<uint8_t>(data >> AGE_SHIFT); }

inline uint64_t pack(uint16_t move, int16_t score, uint8_t flag, uint8_t depth, uint8_t age) {
  return uint64_t{move} | uint64_t{static_cast<uint16_t>(score)} << 16 | uint64_t{flag} << 32 |
         uint64_t{depth} << 40 | uint64_t{age} << AGE_SHIFT;
}

inline TranspositionEntry unpack(uint64_t key, uint64_t data) {
  return {key,
          static_cast<uint16_t>(data),
          static_cast<int16_t>(static_cast<uint16_t>(data >> 16)),
          static_cast<uint8_t>(data >> 32),
          static_cast<uint8_t>(data >> 40),
          age_of(data)};
}

inline void write(Slot& slot, uint64_t key, uint64_t data) {
  store(slot.data, data);
  store(slot.check, key ^ data);
}

// The slot's key as its two words give it; a torn slot gives a key that matches nothing.
inline uint64_t key_in(Slot& slot, uint64_t data) { return load(slot.check) ^ data; }

// calloc: the pages of a fresh table stay untouched until the search writes them.
Slot* array = nullptr;
int32_t size = DEFAULT_ENTRIES;
int32_t maintenance_freq = DEFAULT_ENTRIES / 24;
// Stores since the last pass, counted by each writing thread on a cache line of its own, since
// a counter that every thread wrote on each store would bounce between their caches. Plain
// loads and stores: a reset by another thread's pass that meets an increment only shifts the
// next pass a little.
struct alignas(64) PutCounter {
  std::atomic<int32_t> count{0};
};
PutCounter put_counters[TT_WRITERS_MAX];
int32_t writers = 1;
// Stores a writer makes between passes: its share of the table's pass frequency.
int32_t writer_freq = DEFAULT_ENTRIES / 24;
thread_local constinit int writer = 0;

void reset_put_counters() {
  for (int i = 0; i < writers; i++) put_counters[i].count.store(0, std::memory_order_relaxed);
}

void set_frequency() {
  writer_freq = maintenance_freq / writers;
  if (writer_freq < 1) writer_freq = 1;
}
// Held by the thread running a pass from a store, so that two threads never run one together.
std::atomic<bool> pass_running{false};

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

Slot* allocate(int64_t entries) {
  return static_cast<Slot*>(std::calloc(static_cast<size_t>(entries), sizeof(Slot)));
}

// A slot that probe and store walks stop at: its key is `key`, or it is empty (age 0).
inline bool holds_or_empty(Slot& slot, uint64_t key) {
  const uint64_t d = load(slot.data);
  return key_in(slot, d) == key || age_of(d) == 0;
}

inline bool holds_or_replaceable(Slot& slot, uint64_t key) {
  const uint64_t d = load(slot.data);
  return key_in(slot, d) == key || age_of(d) <= AGE_REPLACEABLE;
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
      if (holds_or_replaceable(array[i], key)) return i;
  } else {
    for (uint32_t i = s; i != e; i = next_slot(i))
      if (holds_or_replaceable(array[i], key)) return i;
  }
  return e;
}

}  // namespace

void transpositions_init() {
  transpositions_release();
  size = DEFAULT_ENTRIES;
  reciprocal = reciprocal_of(size);
  maintenance_freq = size / 24;
  set_frequency();
  reset_put_counters();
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
      if (holds_or_empty(array[i], key)) return static_cast<int>(i);
  } else {
    for (uint32_t i = s; i != e; i = next_slot(i))
      if (holds_or_empty(array[i], key)) return static_cast<int>(i);
  }
  return static_cast<int>(e);
}

TranspositionEntry transpositions_entry(int index) {
  Slot& slot = array[index];
  const uint64_t d = load(slot.data);
  return unpack(key_in(slot, d), d);
}

void transpositions_set_entry(int index, const TranspositionEntry& e) {
  write(array[index], e.key, pack(e.move, e.score, e.flag, e.depth, e.age));
}

void transpositions_set_age(int index, uint8_t age) {
  TranspositionEntry e = transpositions_entry(index);
  e.age = age;
  transpositions_set_entry(index, e);
}

std::optional<TranspositionEntry> transpositions_lookup(uint64_t key) {
  Slot& slot = array[transpositions_probe(key)];
  uint64_t d = load(slot.data);
  if (key_in(slot, d) != key) return std::nullopt;
  if (age_of(d) <= AGE_REFRESH_LIMIT) {
    d += uint64_t{2} << AGE_SHIFT;
    write(slot, key, d);
  }
  return unpack(key, d);
}

void transpositions_prefetch(uint64_t key) { __builtin_prefetch(&array[natural_slot(key)]); }

int transpositions_size() { return size; }

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t flag) {
  std::atomic<int32_t>& counter = put_counters[writer].count;
  const int32_t count = counter.load(std::memory_order_relaxed) + 1;
  counter.store(count, std::memory_order_relaxed);
  if (count == writer_freq && !pass_running.exchange(true, std::memory_order_acquire)) {
    transpositions_clean();
    pass_running.store(false, std::memory_order_release);
  }
  write(array[store_slot(key)], key, pack(move, score, flag, depth, AGE_STORED));
}

void transpositions_clean() {
  // Other threads may store meanwhile: a slot read here and written back may undo their store
  // (an entry lost), never mix two entries, since each slot is written whole with its key.
  const uint32_t n = static_cast<uint32_t>(size);
  for (uint32_t i = 0; i < n; i++) {
    Slot& slot = array[i];
    uint64_t d = load(slot.data);
    if (age_of(d) == 0) continue;
    const uint64_t key = key_in(slot, d);
    d -= uint64_t{1} << AGE_SHIFT;
    write(slot, key, d);
    if (age_of(d) == 0) continue;
    // Move the survivor back to the first hole between its natural slot and here, so that
    // the short probe window keeps finding it.
    for (uint32_t j = natural_slot(key); j != i; j = next_slot(j)) {
      if (age_of(load(array[j].data)) == 0) {
        write(array[j], key, d);
        write(slot, key, d & ~AGE_MASK);
        break;
      }
    }
  }
  reset_put_counters();
}

void transpositions_clear() {
  std::memset(static_cast<void*>(array), 0, static_cast<size_t>(size) * sizeof(Slot));
  reset_put_counters();
}

bool transpositions_resize(int megabytes) {
  if (megabytes < 1 || megabytes > 32766) return false;
  const int64_t entries = static_cast<int64_t>(megabytes) * 65536;
  // The new storage is had before the old one goes, so a failure leaves a working table.
  Slot* fresh = allocate(entries);
  if (!fresh) return false;
  std::free(array);
  array = fresh;
  size = static_cast<int32_t>(entries);
  reciprocal = reciprocal_of(size);
  maintenance_freq = size / 24;
  set_frequency();
  reset_put_counters();
  return true;
}

void transpositions_reset_put_counter() { reset_put_counters(); }

void transpositions_set_writers(int count) {
  reset_put_counters();
  writers = count < 1 ? 1 : count > TT_WRITERS_MAX ? TT_WRITERS_MAX : count;
  set_frequency();
  reset_put_counters();
}

void transpositions_set_writer(int index) { writer = index >= 0 && index < writers ? index : 0; }

void transpositions_print_line(int index) {
  // Only slots 0..size-1 exist; other indexes are taken modulo the size.
  index = static_cast<int>(((static_cast<int64_t>(index) % size) + size) % size);
  const TranspositionEntry e = transpositions_entry(index);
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
    const TranspositionEntry e = transpositions_entry(static_cast<int>(i));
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
