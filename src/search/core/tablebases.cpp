#include "search/core/tablebases.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "search/core/score.h"

#ifdef TAVREL_FATHOM
#include <tbprobe.h>
#endif

std::atomic<int> tablebases_pieces{0};
int tablebases_probe_depth = 1;
bool tablebases_rule50 = true;

namespace {

int probe_limit = 7;
int largest = 0;  // pieces of the largest tables loaded
std::atomic<uint64_t> hits{0};

// The root ranked by the tables: its kept moves and what Standard Info shows for them.
struct RankedRoot {
  unsigned count = 0;
  Move moves[MAX_MOVES];
  int shown[MAX_MOVES];
};
RankedRoot ranked;

void update_pieces() { tablebases_pieces.store(largest < probe_limit ? largest : probe_limit); }

#ifdef TAVREL_FATHOM

constexpr uint32_t WDL_MAGIC = 0x5d23e871;
constexpr uint32_t DTZ_MAGIC = 0xa50c66d7;

// A table file's name: "K", pieces, "v", "K", pieces, then ".rtbw" or ".rtbz".
bool is_table_name(const char* name, bool* wdl) {
  const size_t n = strlen(name);
  if (n < 9 || n > 20) return false;
  if (strcmp(name + n - 5, ".rtbw") != 0 && strcmp(name + n - 5, ".rtbz") != 0) return false;
  *wdl = name[n - 1] == 'w';
  if (name[0] != 'K') return false;
  int sides = 1;
  for (size_t i = 1; i < n - 5; i++) {
    if (name[i] == 'v' && sides == 1 && name[i + 1] == 'K') {
      sides = 2;
      i++;
    } else if (!strchr("QRBNP", name[i])) {
      return false;
    }
  }
  return sides == 2;
}

// Whether the file looks whole: the size the generator gives every table (a multiple of 64
// bytes and its 16-byte checksum) and the magic number of its kind. Fathom maps the file and
// trusts what it reads, so a cut or foreign file must not reach it.
bool looks_whole(const std::string& file, bool wdl, const char** why) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) {
    *why = "cannot be read";
    return false;
  }
  struct stat st;
  unsigned char head[4] = {};
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 64 + 16 &&
                     (st.st_size & 63) == 16;
  const bool read_ok = sized && read(fd, head, 4) == 4;
  close(fd);
  if (!sized) {
    *why = "is cut short or has a wrong size";
    return false;
  }
  const uint32_t magic = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                         static_cast<uint32_t>(head[2]) << 16 |
                         static_cast<uint32_t>(head[3]) << 24;
  if (!read_ok || magic != (wdl ? WDL_MAGIC : DTZ_MAGIC)) {
    *why = "is not a Syzygy table";
    return false;
  }
  return true;
}

// Fathom reads the tables from folders of its own choosing and names only one per material;
// it is handed a private folder of links to the files that passed the checks, the first of each
// name along the path.
std::string link_folder;

void remove_link_folder() {
  if (link_folder.empty()) return;
  if (DIR* dir = opendir(link_folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') unlink((link_folder + "/" + e->d_name).c_str());
    closedir(dir);
  }
  rmdir(link_folder.c_str());
  link_folder.clear();
}

bool make_link_folder() {
  remove_link_folder();
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrel-syzygy-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  link_folder = name.data();
  static bool registered = false;
  if (!registered) {
    registered = true;
    atexit(remove_link_folder);
  }
  return true;
}

// Fathom announces what it found on standard output, and on standard error a false alarm for
// each table it lets go; the engine says what it found in its own words, so both go nowhere.
bool quiet_init(const char* path) {
  flockfile(stdout);
  fflush_unlocked(stdout);
  fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  const bool redirect = saved_out >= 0 && saved_err >= 0 && null >= 0;
  if (redirect) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  const bool ok = tb_init(path);
  fflush_unlocked(stdout);
  fflush(stderr);
  if (redirect) {
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
  }
  for (const int fd : {saved_out, saved_err, null})
    if (fd >= 0) close(fd);
  funlockfile(stdout);
  return ok;
}

struct Position {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
  bool white_to_move;
};

Position fathom_position(const Board* board) {
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];
  const uint64_t ep = board->current().en_passant;
  return {w.occupied,
          b.occupied,
          w.pieces[KING] | b.pieces[KING],
          w.pieces[QUEEN] | b.pieces[QUEEN],
          w.pieces[ROOK] | b.pieces[ROOK],
          w.pieces[BISHOP] | b.pieces[BISHOP],
          w.pieces[KNIGHT] | b.pieces[KNIGHT],
          w.pieces[PAWN] | b.pieces[PAWN],
          ep ? lsb(ep) : 0u,
          board->to_move == WHITE};
}

bool in_reach(const Board* board) {
  const int most = tablebases_pieces.load();
  return most != 0 && board->current().castling == 0 &&
         popcount(board->sides[WHITE].occupied | board->sides[BLACK].occupied) <= most;
}

// Fathom trusts the tables it maps: a file damaged where its checks cannot see makes it read
// outside the mapping. Every probe runs under a guard that turns such a fault into a failed
// probe; a fault anywhere else goes on to the handler there was before.
thread_local sigjmp_buf* probe_escape = nullptr;
struct sigaction previous_segv, previous_bus;
std::atomic<bool> damage_told{false};

void on_fault(int signal, siginfo_t*, void*) {
  if (sigjmp_buf* escape = probe_escape) {
    probe_escape = nullptr;
    siglongjmp(*escape, 1);
  }
  // Returning runs the faulting instruction again, under the handler restored here.
  sigaction(signal, signal == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
}

void install_guard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action = {};
  action.sa_sigaction = on_fault;
  // Not blocked while handled: the jump out of the handler leaves the mask as it was.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous_segv);
  sigaction(SIGBUS, &action, &previous_bus);
}

// A damaged table can send Fathom into a recursion without end: the handler runs on a stack of
// its own, one per thread that probes (kept when the thread has one already).
struct FaultStack {
  void* memory = nullptr;
  bool ready = false;
  ~FaultStack() {
    if (!memory) return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    free(memory);
  }
};
thread_local FaultStack fault_stack;
constexpr size_t FAULT_STACK_BYTES = 64 * 1024;

void ensure_fault_stack() {
  FaultStack& f = fault_stack;
  if (f.ready) return;
  f.ready = true;
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  f.memory = malloc(FAULT_STACK_BYTES);
  if (!f.memory) return;
  stack_t mine = {};
  mine.ss_sp = f.memory;
  mine.ss_size = FAULT_STACK_BYTES;
  sigaltstack(&mine, nullptr);
}

// Runs `probe` under the guard; false when it faulted.
template <class Probe>
bool guarded(Probe&& probe) {
  ensure_fault_stack();
  sigjmp_buf escape;
  if (sigsetjmp(escape, 0) != 0) return false;
  probe_escape = &escape;
  probe();
  probe_escape = nullptr;
  return true;
}

// A fault during a search: no table is trusted any more.
void damaged_in_search() {
  tablebases_pieces.store(0);
  if (!damage_told.exchange(true))
    output_printf("info string a Syzygy table is damaged, tables off until SyzygyPath is set\n");
}

// The legal move of `board` that Fathom's move names, or 0.
Move engine_move(const uint32_t* list, unsigned n, TbMove m) {
  const unsigned from = TB_MOVE_FROM(m), to = TB_MOVE_TO(m), promo = TB_MOVE_PROMOTES(m);
  // Fathom numbers promotions queen 1, rook 2, bishop 3, knight 4, as the piece codes do.
  for (unsigned i = 0; i < n; i++) {
    const Move move = static_cast<Move>(list[i]);
    if (move_from(move) == from && move_to(move) == to && move_promo(move) == promo) return move;
  }
  return 0;
}

// What Standard Info shows for a root move of `rank`: a decisive score for a result the
// fifty-move rule does not spoil; a few centipawns, growing as the rule comes nearer to letting
// the result through, for one it spoils; 0 for a draw.
int shown_score(int rank) {
  const int bound = tablebases_rule50 ? 900 : 1;
  if (rank >= bound) return TABLE_SHOWN_WIN;
  if (rank <= -bound) return -TABLE_SHOWN_WIN;
  if (rank > 0) return std::max(3, rank - 800) / 2;
  if (rank < 0) return std::min(-3, rank + 800) / 2;
  return 0;
}

// A legal position of the material a table name spells ("KQvKR"), white to move, drawn from
// `seed`; false when none was found.
bool position_of(const std::string& material, uint32_t seed, Board* out) {
  const size_t v = material.find('v');
  for (int attempt = 0; attempt < 200; attempt++) {
    char squares[64];
    memset(squares, 0, sizeof squares);
    bool placed = true;
    for (size_t i = 0; i < material.size() && placed; i++) {
      if (i == v) continue;
      const char piece = i < v ? material[i] : static_cast<char>(material[i] + ('a' - 'A'));
      const bool pawn = material[i] == 'P';
      placed = false;
      for (int tries = 0; tries < 64 && !placed; tries++) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned sq = pawn ? 8 + (seed >> 8) % 48 : (seed >> 8) % 64;
        if (squares[sq]) continue;
        squares[sq] = piece;
        placed = true;
      }
    }
    if (!placed) continue;
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
        const char c = squares[rank * 8 + file];
        if (!c) {
          empty++;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += c;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (rank) fen += '/';
    }
    std::vector<char> text(fen.begin(), fen.end());
    text.push_back('\0');
    char w[] = "w", none[] = "-", none2[] = "-", zero[] = "0", one[] = "1";
    char* parts[] = {text.data(), w, none, none2, zero, one};
    const char* problem = nullptr;
    const Board board = parsing_from_fen_parts(parts, 6, &problem);
    if (problem) continue;
    *out = board;
    return true;
  }
  return false;
}

// Fathom reads a table's header the first time a probe needs it, holding a lock: a header that
// faults would leave the lock held for every thread after. So each table is read here, alone on
// this thread, and one that faults is left out. True when every table read cleanly.
bool read_every_table(std::vector<std::string>& names, std::string* bad) {
  for (size_t i = 0; i < names.size(); i++) {
    const std::string& name = names[i];
    const bool wdl = name.back() == 'w';
    const std::string material = name.substr(0, name.size() - 5);
    bool clean = true;
    // The DTZ table is read only for a position the WDL table does not call a draw.
    for (uint32_t seed = 1; seed <= (wdl ? 1u : 40u) && clean; seed++) {
      Board board;
      if (!position_of(material, seed * 2654435761u, &board)) break;
      const Position p = fathom_position(&board);
      unsigned result = TB_RESULT_FAILED;
      clean = guarded([&] {
        result = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                              p.pawns, 0, 0, p.ep, p.white_to_move);
      });
      if (!clean || wdl) break;
      if (result == TB_DRAW || result == TB_RESULT_FAILED) continue;
      clean = guarded([&] {
        tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                      0, 0, p.ep, p.white_to_move, nullptr);
      });
      break;
    }
    if (!clean) {
      *bad = name;
      names.erase(names.begin() + static_cast<long>(i));
      return false;
    }
  }
  return true;
}

#endif

}  // namespace

void tablebases_set_probe_limit(int pieces) {
  probe_limit = pieces;
  update_pieces();
}

uint64_t tablebases_hits() { return hits.load(std::memory_order_relaxed); }

bool tablebases_loaded() { return largest != 0; }

int tablebases_shown_score(Move move, int score) {
  // Proven mates stay as they are; so do table wins the search found itself.
  if (ranked.count == 0 || score >= -MATED || score <= MATED) return score;
  for (unsigned i = 0; i < ranked.count; i++)
    if (ranked.moves[i] == move) return ranked.shown[i];
  return score;
}

#ifdef TAVREL_FATHOM

void tablebases_set_path(const char* path) {
  largest = 0;
  update_pieces();
  ranked.count = 0;
  if (*path == '\0') {
    quiet_init("");
    remove_link_folder();
    output_printf("info string Syzygy tables off\n");
    return;
  }
  if (!make_link_folder()) {
    output_printf("info string no folder for the Syzygy tables could be made, playing without\n");
    return;
  }
  int wdl_count = 0, dtz_count = 0;
  std::vector<std::string> names;
  const std::string text = path;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(':', start);
    const std::string folder = text.substr(start, end == std::string::npos ? end : end - start);
    if (!folder.empty()) {
      DIR* dir = opendir(folder.c_str());
      if (!dir) {
        output_printf("info string Syzygy folder '%s' does not exist or cannot be read\n",
                      folder.c_str());
      } else {
        int found = 0;
        while (const dirent* e = readdir(dir)) {
          bool wdl;
          if (!is_table_name(e->d_name, &wdl)) continue;
          const std::string file = folder + "/" + e->d_name;
          const char* why = "";
          if (!looks_whole(file, wdl, &why)) {
            output_printf("info string Syzygy table %s %s, left out\n", file.c_str(), why);
            continue;
          }
          // The first folder along the path that holds a name gives it.
          found++;
          const std::string link = link_folder + "/" + e->d_name;
          if (symlink(file.c_str(), link.c_str()) != 0) continue;
          (wdl ? wdl_count : dtz_count)++;
          names.push_back(e->d_name);
        }
        closedir(dir);
        if (found == 0)
          output_printf("info string Syzygy folder '%s' holds no tables\n", folder.c_str());
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // WDL tables first and smaller ones first: a probe reads the tables its captures lead to too,
  // and those have been read cleanly by then.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const bool a_dtz = a.back() == 'z', b_dtz = b.back() == 'z';
    if (a_dtz != b_dtz) return b_dtz;
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  install_guard();
  damage_told.store(false);
  bool ok = quiet_init(link_folder.c_str());
  for (std::string bad; ok && !read_every_table(names, &bad);) {
    output_printf("info string Syzygy table %s is damaged, left out\n", bad.c_str());
    unlink((link_folder + "/" + bad).c_str());
    (bad.back() == 'w' ? wdl_count : dtz_count)--;
    ok = quiet_init(link_folder.c_str());
  }
  if (!ok || TB_LARGEST == 0) {
    quiet_init("");
    largest = 0;
    update_pieces();
    output_printf("info string no Syzygy tables found in '%s', playing without\n", path);
    return;
  }
  largest = static_cast<int>(TB_LARGEST);
  update_pieces();
  output_printf("info string Syzygy tables found: %d WDL and %d DTZ, up to %d pieces\n", wdl_count,
                dtz_count, largest);
}

TableResult tablebases_probe(const Board* board) {
  if (board->current().castling != 0) return TableResult::none;
  const Position p = fathom_position(board);
  unsigned r = TB_RESULT_FAILED;
  if (!guarded([&] {
        r = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                         p.pawns, 0, 0, p.ep, p.white_to_move);
      })) {
    damaged_in_search();
    return TableResult::none;
  }
  if (r == TB_RESULT_FAILED) return TableResult::none;
  hits.fetch_add(1, std::memory_order_relaxed);
  if (r == TB_WIN || (r == TB_CURSED_WIN && !tablebases_rule50)) return TableResult::win;
  if (r == TB_LOSS || (r == TB_BLESSED_LOSS && !tablebases_rule50)) return TableResult::loss;
  return TableResult::draw;
}

void tablebases_rank_root(const Board* board, SearchLimits& limits) {
  hits.store(0, std::memory_order_relaxed);
  ranked.count = 0;
  if (!in_reach(board)) return;
  const Position p = fathom_position(board);
  // Only this thread probes while no search runs: the root probes are not thread safe. Wins are
  // ranked by their distance to zeroing (as Fathom ranks them at a root that has repeated), so
  // the search keeps to the shortest way and the fifty-move rule stays far: left free among
  // all winning moves it may wander until the rule all but catches it.
  static TbRootMoves moves;
  const unsigned clock =
      board->halfmove_clock < 255 ? static_cast<unsigned>(board->halfmove_clock) : 255u;
  bool ok = false;
  if (!guarded([&] {
        ok = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                               p.pawns, clock, 0, p.ep, p.white_to_move, true, tablebases_rule50,
                               &moves) ||
             tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                               p.pawns, clock, 0, p.ep, p.white_to_move, tablebases_rule50, &moves);
      })) {
    damaged_in_search();
    return;
  }
  if (!ok) return;
  if (moves.size == 0) return;
  hits.fetch_add(moves.size, std::memory_order_relaxed);

  Board copy = *board;
  uint32_t list[MAX_MOVES];
  const unsigned n = movegen_generate_all(&copy, list);
  // The best rank among the moves the limits allow; the listed moves only if one of them is
  // ranked at all.
  auto listed = [&](Move m) {
    if (limits.root_count == 0) return true;
    for (unsigned j = 0; j < limits.root_count; j++)
      if (limits.root_moves[j] == m) return true;
    return false;
  };
  int best = -100000;
  bool any_listed = false;
  for (unsigned i = 0; i < moves.size; i++) {
    const Move m = engine_move(list, n, moves.moves[i].move);
    if (m == 0) return;  // the tables and the engine disagree on the moves: trust neither
    if (listed(m)) any_listed = true;
  }
  if (!any_listed) return;
  for (unsigned i = 0; i < moves.size; i++)
    if (listed(engine_move(list, n, moves.moves[i].move)) && moves.moves[i].tbRank > best)
      best = moves.moves[i].tbRank;
  unsigned kept = 0;
  Move keep[MAX_MOVES];
  for (unsigned i = 0; i < moves.size; i++) {
    const Move m = engine_move(list, n, moves.moves[i].move);
    if (!listed(m) || moves.moves[i].tbRank != best) continue;
    ranked.moves[kept] = m;
    ranked.shown[kept] = shown_score(moves.moves[i].tbRank);
    keep[kept++] = m;
  }
  ranked.count = kept;
  // Every legal move kept and none listed: the search is left as it is.
  if (limits.root_count == 0 && kept == n) return;
  limits.root_count = kept;
  for (unsigned i = 0; i < kept; i++) limits.root_moves[i] = keep[i];
}

#else

void tablebases_set_path(const char* path) {
  if (*path != '\0')
    output_printf("info string Syzygy tables are not available in this build (no libfathom)\n");
}

TableResult tablebases_probe(const Board*) { return TableResult::none; }

void tablebases_rank_root(const Board*, SearchLimits&) {}

#endif
