// The command loop as a whole: each input is a sequence of command lines, read as the engine
// reads standard input and fed to uci_handlecommand on fresh engine state. Lines that would
// make a single run slow for reasons of no interest (the built-in suites, which read no input,
// deep perft, large hash tables, self-play, clocks long enough to leave timers sleeping or to
// start the table's maintenance pass) are skipped; searches still running when the input ends
// are stopped, as a GUI stops them before it leaves.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/core/transpositions.h"
#include "support.h"
#include "uci/tokenize.h"
#include "uci/uci.h"

namespace {

// The engine every input drives, made once.
UciEngine* uci = nullptr;

// A small table keeps "ucinewgame" and the maintenance pass cheap.
constexpr int TABLE_MB = 1;
constexpr long HASH_MB_ALLOWED = 4;
// Searches stay short, as commands that need an idle engine wait for one stopped: clock values
// stay small enough for every allotment to be a few tens of milliseconds (far below the 251 ms that
// start the maintenance pass, which "tt clean" reaches), and fixed depths stay shallow.
constexpr long CLOCK_MS_ALLOWED = 50;
constexpr long SEARCH_DEPTH_ALLOWED = 3;
constexpr unsigned long long SEARCH_NODES_ALLOWED = 20000;
constexpr long PERFT_DEPTH_ALLOWED = 2;
constexpr long TT_PRINT_ALLOWED = 32;
// Helper threads beyond a few only make runs slower.
constexpr long THREADS_ALLOWED = 3;

const char* const COMMAND_WORDS[] = {
    "uci",   "isready",   "ucinewgame", "setoption", "position", "quit",    "go",
    "stop",  "ponderhit", "d",          "info",      "do",       "perft",   "test",
    "bench", "tt",        "eval",       "moveorder", "pf",       "datagen", "genfens"};

// The line's tokens as the dispatcher sees them, cut by the engine's own tokeniser.
std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<char> copy(line.begin(), line.end());
  copy.push_back('\0');
  std::vector<char*> cut(uci_count_tokens(copy.data()));
  const int count = uci_tokenize(copy.data(), cut.data(), static_cast<int>(cut.size()));
  return std::vector<std::string>(cut.begin(), cut.begin() + count);
}

long number(const std::string& token) { return strtol(token.c_str(), nullptr, 10); }

// TAVREL_FUZZ_NO_SEARCH=1 skips "go" and "ponderhit": every run is then far quicker, which
// suits long sessions on everything around the searches.
bool searches_allowed() {
  static const bool allowed = !getenv("TAVREL_FUZZ_NO_SEARCH");
  return allowed;
}

// Whether the line may run; `hash_changed` is set when it may resize the table.
bool allowed(const std::string& line, bool* hash_changed) {
  const std::vector<std::string> all = tokens_of(line);
  size_t at = 0;
  // Unknown words are skipped; the first command word decides.
  for (; at < all.size(); at++) {
    bool known = false;
    for (const char* w : COMMAND_WORDS) known = known || all[at] == w;
    if (known) break;
  }
  if (at == all.size()) return true;
  const std::vector<std::string> t(all.begin() + static_cast<long>(at), all.end());
  const std::string& word = t[0];

  // Self-play starts worker processes of this program and writes files; genfens searches as
  // many positions as it is asked for.
  if (word == "bench" || word == "test" || word == "datagen" || word == "genfens") return false;
  if (word == "perft") return t.size() < 2 || number(t[1]) <= PERFT_DEPTH_ALLOWED;
  if (word == "tt" && t.size() >= 2 && !strncmp(t[1].c_str(), "print", 5)) {
    const long n = t.size() >= 3 ? number(t[2]) : 0;
    return n != 0 && n <= TT_PRINT_ALLOWED;
  }
  if (word == "setoption" && t.size() == 5 && t[2] == "Hash") {
    *hash_changed = true;
    const long mb = number(t[4]);
    // Sizes out of range are refused before anything is allocated.
    return mb <= HASH_MB_ALLOWED || mb > 32766;
  }
  if (word == "setoption" && t.size() >= 5 && t[2] == "Threads" && t[3] == "value") {
    const long n = number(t[4]);
    return n <= THREADS_ALLOWED || n > 256;
  }
  if ((word == "go" || word == "ponderhit") && !searches_allowed()) return false;
  if (word == "go") {
    // A bare "go" searches for a second.
    if (t.size() == 1) return false;
    if (t.size() == 3 && t[1] == "depth" && t[2][0] >= '0' && t[2][0] <= '9')
      return static_cast<uint8_t>(number(t[2]) % 256) <= SEARCH_DEPTH_ALLOWED;
    for (size_t i = 1; i + 1 < t.size(); i++) {
      const std::string& k = t[i];
      // Depth and node limits anywhere on the line end the search.
      const bool digits = t[i + 1][0] >= '0' && t[i + 1][0] <= '9';
      if (k == "depth" && digits &&
          static_cast<uint8_t>(number(t[i + 1]) % 256) > SEARCH_DEPTH_ALLOWED)
        return false;
      if (k == "nodes" && digits && strtoull(t[i + 1].c_str(), nullptr, 10) > SEARCH_NODES_ALLOWED)
        return false;
      const bool timed = k == "wtime" || k == "btime" || k == "winc" || k == "binc" ||
                         !strncmp(k.c_str(), "movetime", 8) || !strncmp(k.c_str(), "time", 4);
      if (timed && number(t[i + 1]) > CLOCK_MS_ALLOWED) return false;
    }
  }
  return true;
}

void command(const char* text) {
  std::vector<char> line(text, text + strlen(text) + 1);
  uci_handlecommand(*uci, line.data());
}

// Stops a running search. Its result handle is filled just before the worker ends, so waiting
// on it first spares the stop-and-wait its polling sleep in most runs.
void stop_search() {
  Engine& engine = uci->engine;
  if (engine.searcher.searching()) {
    // As the GUI's "stop": an infinite or pondering search holds its answer until then.
    command("stop");
    if (engine.currmove.valid()) engine.currmove.wait();
  }
  engine.searcher.stop_and_wait();
}

// What a freshly started engine has: no search, default options, the initial position.
void fresh_state(bool resize_table) {
  stop_search();
  uci->engine.currmove = SearchHandle{};
  if (resize_table) transpositions_resize(TABLE_MB);
  command("setoption name Ponder value false");
  command("setoption name OwnBook value false");
  command("setoption name Contempt value 0");
  command("setoption name Move Overhead value 0");
  command("setoption name UCI_Chess960 value false");
  command("setoption name Search value Classic");
  command("setoption name MultiPV value 1");
  command("setoption name Standard Info value false");
  command("setoption name Threads value 1");
  command("ucinewgame");
  command("position startpos");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_init();
  uci = new UciEngine;
  transpositions_resize(TABLE_MB);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool table_resized = false;
  fresh_state(table_resized);
  table_resized = false;

  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  try {
    while (pos < input.size()) {
      size_t end = input.find('\n', pos);
      end = end == std::string::npos ? input.size() : end + 1;
      // The engine reads each line whole and hands over text up to its first NUL.
      std::string line = input.substr(pos, end - pos);
      pos = end;
      line.resize(strlen(line.c_str()));
      if (!allowed(line, &table_resized)) continue;
      std::vector<char> buffer(line.begin(), line.end());
      buffer.push_back('\0');
      if (!uci_handlecommand(*uci, buffer.data())) break;  // "quit"
    }
  } catch (const FatalInput&) {
    // The engine would have ended here with its message.
  }
  stop_search();
  return 0;
}
