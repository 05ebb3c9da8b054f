// The transposition table. Probes and stores may run on many search threads at once; clear,
// resize and the printouts run only between searches. A maintenance step runs inside a store
// (one thread at a time) or between searches.
#include "search/core/transpositions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "board/movetext.h"
#include "board/output.h"
#include "board/require.h"

namespace {

constexpr int WINDOW = 16;
constexpr uint8_t AGE_STORED = 12;
constexpr uint8_t AGE_REFRESH_LIMIT = 11;
constexpr uint8_t AGE_REPLACEABLE = 3;
constexpr int DEFAULT_ENTRIES = TT_DEFAULT_MB * 65536;
// The most slots one maintenance step sweeps: a table of the default size or smaller is swept
// whole, a larger one in equal slices of at most this many, so that no search waits for more.
constexpr int SLICE_LIMIT = DEFAULT_ENTRIES;
// Zeroing: one thread per this many bytes, up to ZERO_THREADS.
constexpr size_t ZERO_BYTES_PER_THREAD = size_t{256} << 20;
constexpr unsigned ZERO_THREADS = 8;
constexpr size_t HUGE_PAGE = size_t{2} << 20;

// A slot: `data` packs move (bits 0-15), score (16-31), flag (32-39), depth (40-47), age
// (48-55) and mate plies (56-63); `check` is the key XOR data. All zero is an empty slot of key 0.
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

inline uint64_t pack(uint16_t move, int16_t score, uint8_t flag, uint8_t depth, uint8_t age,
                     uint8_t mate_plies) {
  return uint64_t{move} | uint64_t{static_cast<uint16_t>(score)} << 16 | uint64_t{flag} << 32 |
         uint64_t{depth} << 40 | uint64_t{age} << AGE_SHIFT | uint64_t{mate_plies} << 56;
}

inline TranspositionEntry unpack(uint64_t key, uint64_t data) {
  return {key,
          static_cast<uint16_t>(data),
          static_cast<int16_t>(static_cast<uint16_t>(data >> 16)),
          static_cast<uint8_t>(data >> 32),
          static_cast<uint8_t>(data >> 40),
          age_of(data),
          static_cast<uint8_t>(data >> 56)};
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
// A sweep of the whole table takes `slices` steps of `slice_size` slots (the last one may be
// shorter); a step runs every `maintenance_freq` stores, and `sweep_next` is where the next one
// begins.
int32_t slices = 1;
int32_t slice_size = DEFAULT_ENTRIES;
int32_t maintenance_freq = DEFAULT_ENTRIES / 24;
int32_t sweep_next = 0;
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

size_t bytes_of(int64_t entries) {
  const size_t bytes = static_cast<size_t>(entries) * sizeof(Slot);
  return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

// The memory the machine can give now without swapping (MemAvailable of /proc/meminfo), in
// bytes; SIZE_MAX when it cannot be read.
size_t available_bytes() {
  FILE* f = fopen("/proc/meminfo", "r");
  if (!f) return SIZE_MAX;
  size_t kib = SIZE_MAX;
  char line[128];
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, "MemAvailable:", 13)) {
      kib = strtoull(line + 13, nullptr, 10);
      break;
    }
  fclose(f);
  return kib == SIZE_MAX || kib > SIZE_MAX / 1024 ? SIZE_MAX : kib * 1024;
}

// Storage only: its pages are touched by zero_entries, after the `replaced` bytes of the old
// table are released. A table larger than the machine's memory, or than what it can give now
// less an eighth, is refused: touching it would invite the out-of-memory killer.
Slot* allocate(int64_t entries, size_t replaced) {
  const size_t bytes = bytes_of(entries);
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0 && bytes / static_cast<size_t>(page) >= static_cast<size_t>(pages))
    return nullptr;
  const size_t available = std::min(available_bytes(), SIZE_MAX - replaced) + replaced;
  if (bytes > available - available / 8) return nullptr;
  void* p = std::aligned_alloc(HUGE_PAGE, bytes);
#ifdef MADV_HUGEPAGE
  // Fewer pages to fault in while zeroing, fewer translation misses while searching.
  if (p) madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<Slot*>(p);
}

// Sets every slot to zero, which touches every page: this is where a large table costs its
// time, while a GUI waits for "readyok" after "setoption" or "ucinewgame", not in a search.
// Large tables are zeroed by several threads.
void zero_entries() {
  char* const base = reinterpret_cast<char*>(array);
  const size_t bytes = static_cast<size_t>(size) * sizeof(Slot);
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = bytes / ZERO_BYTES_PER_THREAD;
  const unsigned threads =
      static_cast<unsigned>(std::min<size_t>({wanted, hardware, ZERO_THREADS}));
  if (threads <= 1) {
    std::memset(base, 0, bytes);
    return;
  }
  const size_t part = (bytes / threads + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; t++) {
    const size_t from = std::min(bytes, t * part);
    const size_t to = t + 1 == threads ? bytes : std::min(bytes, from + part);
    workers.emplace_back([base, from, to] { std::memset(base + from, 0, to - from); });
  }
  for (std::thread& w : workers) w.join();
}

// Takes `fresh` (entries slots, not yet zeroed) as the table, releasing the old storage first.
void take_storage(Slot* fresh, int64_t entries) {
  std::free(array);
  array = fresh;
  size = static_cast<int32_t>(entries);
  reciprocal = reciprocal_of(size);
  slices = (size + SLICE_LIMIT - 1) / SLICE_LIMIT;
  slice_size = (size + slices - 1) / slices;
  // A whole sweep every size / 24 stores, as one pass over a table of the default size.
  maintenance_freq = size / 24 / slices;
  set_frequency();
  zero_entries();
  sweep_next = 0;
  reset_put_counters();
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

// The maintenance step on slots [from, to), in increasing order. Other threads may store
// meanwhile: a slot read here and written back may undo their store (an entry lost), never mix
// two entries, since each slot is written whole with its key.
void sweep(uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; i++) {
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
}

// The next slice of the sweep; the caller holds pass_running.
void sweep_step() {
  const int32_t end = std::min(size, sweep_next + slice_size);
  sweep(static_cast<uint32_t>(sweep_next), static_cast<uint32_t>(end));
  sweep_next = end == size ? 0 : end;
  reset_put_counters();
}

void append_line(OutputText& out, int index) {
  // Only slots 0..size-1 exist; other indexes are taken modulo the size.
  index = static_cast<int>(((static_cast<int64_t>(index) % size) + size) % size);
  const TranspositionEntry e = transpositions_entry(index);
  const int nat = static_cast<int>(natural_slot(e.key));
  const char first = e.depth == 0 ? ' ' : (e.age != 0 ? 'A' : 'O');
  const char second = (index == nat && e.age != 0) ? 'N' : ' ';
  out.printf("[ %c %c | i: %6d | nat: %6d | age: %7d | d: %2d | ", first, second, index, nat, e.age,
             e.depth);
  out.printf(" | hash: %20llu] ", static_cast<unsigned long long>(e.key));
  parsing_printmove(out, e.move);
  out.printf(" eval %d\n", e.score);
}

}  // namespace

void transpositions_init() {
  transpositions_release();
  Slot* fresh = allocate(DEFAULT_ENTRIES, 0);
  require(fresh != nullptr, "info string cannot allocate the transposition table\n");
  take_storage(fresh, DEFAULT_ENTRIES);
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
  write(array[index], e.key, pack(e.move, e.score, e.flag, e.depth, e.age, e.mate_plies));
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

void transpositions_prefetch_window(uint64_t key) {
  const uint32_t s = natural_slot(key);
  for (int i = 0; i <= WINDOW; i += 4) __builtin_prefetch(&array[(s + i) % size]);
}

int transpositions_size() { return size; }

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t flag,
                        uint8_t mate_plies) {
  std::atomic<int32_t>& counter = put_counters[writer].count;
  const int32_t count = counter.load(std::memory_order_relaxed) + 1;
  counter.store(count, std::memory_order_relaxed);
  if (count == writer_freq && !pass_running.exchange(true, std::memory_order_acquire)) {
    sweep_step();
    pass_running.store(false, std::memory_order_release);
  }
  write(array[store_slot(key)], key, pack(move, score, flag, depth, AGE_STORED, mate_plies));
}

void transpositions_clean_slice() {
  // One step at a time: a store on a search thread may be running one.
  while (pass_running.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  sweep_step();
  pass_running.store(false, std::memory_order_release);
}

void transpositions_clean() {
  for (int32_t s = 0; s < slices; s++) transpositions_clean_slice();
}

void transpositions_clear() {
  zero_entries();
  sweep_next = 0;
  reset_put_counters();
}

bool transpositions_resize(int megabytes) {
  if (megabytes < 1 || megabytes > 32766) return false;
  const int64_t entries = static_cast<int64_t>(megabytes) * 65536;
  // The new storage is had before the old one goes, so a failure leaves a working table; it is
  // touched only after the old one is gone, so the two never fill the memory together.
  Slot* fresh = allocate(entries, array ? bytes_of(size) : 0);
  if (!fresh) return false;
  take_storage(fresh, entries);
  return true;
}

void transpositions_set_writers(int count) {
  reset_put_counters();
  writers = count < 1 ? 1 : count > TT_WRITERS_MAX ? TT_WRITERS_MAX : count;
  set_frequency();
  reset_put_counters();
}

void transpositions_set_writer(int index) { writer = index >= 0 && index < writers ? index : 0; }

void transpositions_print_line(int index) {
  OutputText out;
  append_line(out, index);
}

void transpositions_print_lines(int count) {
  OutputText out;
  for (int i = 0; i < count; i++) append_line(out, i);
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
  OutputText out;
  out.printf("entries = %d/%d (%d%%)\n", static_cast<int>(occupied), size,
             static_cast<int>(size_div ? occupied / size_div : 0));
  out.printf("natural = %d/%d (%d%%)\n", static_cast<int>(natural), static_cast<int>(occupied),
             static_cast<int>(occ_div ? natural / occ_div : 0));
  out.printf("average offset = %d, largest = %d\n",
             static_cast<int>(occupied ? offset_sum / occupied : 0), static_cast<int>(largest));
  out.printf("average age = %d\n", static_cast<int>(occupied ? age_sum / occupied : 0));
}

void transpositions_print_row(uint64_t key, int offset) {
  const int64_t r = static_cast<int64_t>(transpositions_probe(key)) + offset;
  OutputText out;
  auto line = [&out](int64_t i) { append_line(out, static_cast<int>(((i % size) + size) % size)); };
  for (int64_t i = r - 4; i < r; i++) line(i);
  out.text("*\n");
  line(r);
  out.text("*\n");
  for (int64_t i = r + 1; i <= r + 4; i++) line(i);
}

int transpositions_hashfull() {
  constexpr int SAMPLE = 1000;
  int used = 0;
  for (int i = 0; i < SAMPLE && i < size; i++) used += age_of(load(array[i].data)) != 0;
  return used;
}
