/*
 * Checks the engine's text protocol mostly from outside: a test writes command lines to an engine
 * process of its own, waits for the lines that matter and then compares the collected output and
 * the exit status. The allotment, tokenizer and stopwatch tests call the library functions
 * directly instead. Order matters in the process tests, since a search runs beside the command
 * loop: a test waits for "bestmove" before it ends the input or starts the next search, unless
 * cutting a search short is its subject. Expected positions mostly come from a second engine,
 * through position_after, so that two routes to one position are compared by "fen:" and "hash:"
 * lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
// GCC 12 reports a false "maybe uninitialized" inside libstdc++'s regex in the sanitizer build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"
#include "nnue/network.h"
#include "uci/timemanage.h"
#include "uci/tokenize.h"

namespace {

// The longest wait for one expected line, in milliseconds. It is only a ceiling: a wait is over
// once the line arrives. The short waits written out in the tests (300, 400 or 500 ms) serve the
// opposite purpose, to show that no answer comes.
constexpr int WAIT_MS = 10000;

// Puts the collected lines into one text, used as the message of a failed check so that the
// engine's whole output can be read there.
std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The "fen:" and "hash:" lines that "d" prints for the position the commands leave.
std::string position_after(const std::string& commands) {
  // The commands run in a fresh engine, so nothing set by the calling test carries over. They must
  // be empty or end with a newline, or the "d" would join the last command. With no commands the
  // result describes the initial position; after a fatal command "d" is not reached, and the text
  // stays empty.
  EngineProcess e;
  run_engine(e, commands + "d\n");
  std::string out;
  for (const std::string& l : e.lines)
    if (l.rfind("fen: ", 0) == 0 || l.rfind("hash: ", 0) == 0) out += l + "\n";
  return out;
}

// Matches by prefix, so it also accepts "bestmove none" and "bestmove 0000", the answers given
// when there is no legal move. The tests hand it to read_until as the sign that a search is over.
bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

// The depth of the deepest iteration that reported a score, or 0 when nothing was searched. Lines
// with "currmove" are left out because they tell of a root move being tried, not of a finished
// iteration. The number starts at offset 11, the length of "info depth ", and stoi stops at the
// blank after it.
int deepest_info(const EngineProcess& e) {
  int deepest = 0;
  for (const std::string& l : e.lines)
    if (l.rfind("info depth ", 0) == 0 && l.find("currmove") == std::string::npos)
      deepest = std::max(deepest, std::stoi(l.substr(11)));
  return deepest;
}

// --- Clocked allotment ------------------------------------------------------------------------

struct AllotmentCase {
  // The name only labels a failed check. The input's fields are, in order, the clock, the
  // increment, the game phase (24 in the opening), whether pondering is on, and the move overhead,
  // with times in milliseconds.
  const char* name;
  ClockInput in;
  int64_t lowest, highest;  // over every r
};

// The figures can be redone by hand. In the opening 60000 / 50 - 10 = 1190, varied in steps of a
// hundredth, 11, from -19 to +20 of them: 981 to 1410. With a 100 ms increment the divisor is 45
// and the increment is added: 60000 / 45 + 100 - 10 = 1423, in steps of 14. For 100 ms the share
// is 2 - 10 = -8, whose hundredth is 0, so the random number changes nothing.
TEST(Allotment, WorkedExamples) {
  const AllotmentCase cases[] = {
      {"clock below 50 ms", {40, 0, 24, false, 0}, -1, -1},
      {"49 ms with increment", {40, 9, 24, false, 0}, -1, -1},
      {"100 ms opening: negative share", {100, 0, 24, false, 0}, -8, -8},
      {"one minute opening", {60000, 0, 24, false, 0}, 981, 1410},
      {"five minutes plus two seconds", {300000, 2000, 24, false, 0}, 7704, 11370},
      {"clock within two increments", {1000, 600, 24, false, 0}, 300, 300},
      {"clock exactly two increments", {1200, 600, 24, false, 0}, 300, 300},
      {"middlegame divisor 40", {60000, 0, 12, false, 0}, 1490 - 19 * 14, 1490 + 20 * 14},
      {"endgame divisor 30", {60000, 0, 6, false, 0}, 1990 - 19 * 19, 1990 + 20 * 19},
      {"ponder lowers the divisor by 10", {60000, 0, 24, true, 0}, 1490 - 19 * 14, 1490 + 20 * 14},
      {"increment above 50", {60000, 100, 24, false, 0}, 1423 - 19 * 14, 1423 + 20 * 14},
      {"overhead is taken off", {60000, 0, 24, false, 100}, 1090 - 19 * 10, 1090 + 20 * 10},
  };
  for (const AllotmentCase& c : cases) {
    // The extremes start at the opposite ends of the range so that the first result replaces both.
    // The random number acts through its remainder modulo 40, so 400 values pass through the whole
    // cycle ten times and both ends are certain to be met.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int r = 0; r < 400; r++) {
      const int64_t a = uci_allotment(c.in, r);
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
    EXPECT_EQ(lo, c.lowest) << c.name;
    EXPECT_EQ(hi, c.highest) << c.name;
    // The upper bound must be reached exactly, not just held, and that includes the rows with a
    // fixed answer: -1 below 50 ms, and 300 for a clock of 1000 with an increment of 600, which is
    // half the increment.
    EXPECT_EQ(uci_allotment_upper_bound(c.in), c.highest) << c.name;
  }
}

// Looks at what the range test cannot see: the values between the extremes. Forty random numbers
// must give forty different times, all a multiple of 11 above the lowest, 981.
TEST(Allotment, OneMinuteStepsOfEleven) {
  const ClockInput in{60000, 0, 24, false, 0};
  std::set<int64_t> seen;
  for (int r = 0; r < 40; r++) seen.insert(uci_allotment(in, r));
  EXPECT_EQ(seen.size(), 40u);
  for (int64_t a : seen) EXPECT_EQ((a - 981) % 11, 0) << a;
  // r % 40 == 0 gives the factor 20, r % 40 == 39 the factor -19.
  EXPECT_EQ(uci_allotment(in, 0), 1190 + 20 * 11);
  // 79 leaves the remainder 39, so this also shows that the cycle starts again after 40: the
  // result is 1190 - 209 = 981. A remainder of 20 has the factor 0 and gives the plain share.
  EXPECT_EQ(uci_allotment(in, 79), 1190 - 19 * 11);
  EXPECT_EQ(uci_allotment(in, 20), 1190);
}

// The allotments' own generator draws what rand() draws, from its default start and from
// others, so that clocked searches are varied as they always were.
TEST(Allotment, RandomIsTheCLibrarySequence) {
  // The last seed is above INT_MAX, so it checks that the seed is taken as an unsigned number. Two
  // thousand draws from each seed go well past the first few, where a wrong start-up of the
  // generator's state might not yet show.
  for (const unsigned seed : {1u, 2u, 20261222u, 4000000000u}) {
    srand(seed);
    AllotmentRandom own(seed);
    for (int i = 0; i < 2000; i++) ASSERT_EQ(own.next(), rand()) << seed << " draw " << i;
  }
  // The C standard gives rand() the sequence of srand(1) when no seed was set. A generator made
  // without a seed has to begin at the same place. The library's state is shared by the process,
  // hence the reset after the loop above.
  srand(1);
  AllotmentRandom fresh;
  EXPECT_EQ(fresh.next(), rand());
}

TEST(Allotment, HugeClocksDoNotOverflow) {
  // Doubling this increment would overflow a signed 64-bit number, and so would adding it to the
  // clock. The clock lies within two increments, so the answer is half the increment. The most
  // negative clock counts as one below 50 ms and gives -1.
  const ClockInput in{INT64_MAX, INT64_MAX, 24, false, 0};
  EXPECT_EQ(uci_allotment(in, 0), INT64_MAX / 2);
  const ClockInput neg{INT64_MIN, 0, 24, false, 0};
  EXPECT_EQ(uci_allotment(neg, 0), -1);
}

TEST(Allotment, Ponderhit) {
  // 1000 ms allotted: after 300 ms it stays, after 600 ms 700 remain, after 1200 ms 500.
  EXPECT_EQ(uci_ponderhit_allotment(1000, 300), 1000);
  // Exactly half the allotment spent still leaves it whole. Past that, half of the spent time
  // comes off: 1000 - 600 / 2 = 700. The result does not drop below half the allotment: 1200 ms
  // spent gives 500, not 400.
  EXPECT_EQ(uci_ponderhit_allotment(1000, 500), 1000);
  EXPECT_EQ(uci_ponderhit_allotment(1000, 600), 700);
  EXPECT_EQ(uci_ponderhit_allotment(1000, 1000), 500);
  EXPECT_EQ(uci_ponderhit_allotment(1000, 1200), 500);
}

// With m moves to go, the usable time is the clock plus m - 1 increments, less 10 ms and the
// overhead for m moves. The share of it is (4(m + 9) + m - 1) / (4(m + 9)m), but at most nine
// tenths. For m = 2 that is 45 / 88. For m = 1 it would be the whole, so nine tenths applies. In
// the last row the usable time is 300 - 2400 = -2100, and the smaller of the two results, -1890,
// is expected.
TEST(Allotment, MovesToGoWorkedExamples) {
  struct Case {
    const char* name;
    ClockInput in;
    int64_t moves;
    int64_t expected;
  } cases[] = {
      // (60000 - 20 x 10) x (4 x 29 + 19) / (4 x 29 x 20)
      {"one minute for 20 moves", {60000, 0, 24, false, 0}, 20, 3479},
      {"the last move before the control", {60000, 0, 24, false, 0}, 1, 59990 * 9 / 10},
      {"two moves left", {60000, 0, 24, false, 0}, 2, 59980 * 45 / 88},
      {"overhead on every move", {60000, 0, 24, false, 100}, 20, (60000 - 2200) * 135 / 2320},
      {"increments before the control",
       {60000, 1000, 24, false, 0},
       10,
       (60000 + 9000 - 100) * 85 / 760},
      {"ponder and phase change nothing", {60000, 0, 4, true, 0}, 20, 3479},
      {"clock below 50 ms", {40, 0, 24, false, 0}, 5, -1},
      {"clock within two increments", {1000, 600, 24, false, 0}, 5, 300},
      {"margins above the clock", {300, 0, 24, false, 50}, 40, (300 - 60 * 40) * 9 / 10},
  };
  for (const Case& c : cases) EXPECT_EQ(uci_control_allotment(c.in, c.moves), c.expected) << c.name;
  // Here the clock, the increment and a million moves together would overflow 64 bits in plain
  // arithmetic. The exact time does not matter, only that it has not wrapped to zero or below.
  const ClockInput huge{INT64_MAX, INT64_MAX, 24, false, 0};
  EXPECT_GT(uci_control_allotment(huge, 1000000), 0);
}

TEST(Allotment, MovesToGoNeverRunsTheClockOutBeforeTheControl) {
  // Plays whole controls, each move spending its allotment and the overhead; the clock must
  // reach the control with time left, and each move gets a fair share of what remains.
  for (int64_t clock : {int64_t{2000}, int64_t{60000}, int64_t{900000}})
    for (int64_t inc : {int64_t{0}, int64_t{100}})
      for (int64_t overhead : {int64_t{0}, int64_t{30}})
        for (int64_t moves : {int64_t{1}, int64_t{2}, int64_t{10}, int64_t{40}}) {
          int64_t left = clock;
          // Counts the moves down to the control, as a GUI does with "movestogo", and asks for a
          // new allotment from what is left at that point. An error that is small in one move
          // would therefore add up over forty.
          for (int64_t m = moves; m >= 1; m--) {
            const int64_t a = uci_control_allotment({left, inc, 24, false, overhead}, m);
            ASSERT_GT(a, 0) << clock << " " << m;
            // Within two increments the clock gets half an increment, as without movestogo.
            if (left > 2 * inc) {
              // The allotment must be at least nine tenths of an even share: a >= 0.9 x usable /
              // m, written without division. The usable time is the clock less the overhead and 10
              // ms for the m moves. The extra 10 on the left allows for one millisecond lost to
              // rounding down.
              EXPECT_GE(a * m * 10 + 10, (left - (overhead + 10) * m) * 9) << clock << " " << m;
            }
            // The overhead is spent on top of the allotment, and the clock is checked before the
            // increment is added: on a real clock the increment comes only after the move is made,
            // too late for a flag that has already fallen.
            left -= a + overhead;
            ASSERT_GT(left, 0) << clock << "+" << inc << " overhead " << overhead << ", " << moves
                               << " moves, at " << m;
            left += inc;
          }
        }
}

// Lives outside the test because the callback below is a lambda without captures, which can only
// reach variables of static storage.
int stopwatch_calls = 0;

TEST(Timer, StopwatchCallsBackOnce) {
  // A negative and a zero time must call back just as a positive one does, so three waits make
  // three calls. The count is read straight after the loop, which also shows that the call has
  // been made by the time stopwatch_sleep returns.
  stopwatch_calls = 0;
  for (int64_t ms : {int64_t{-5}, int64_t{0}, int64_t{3}})
    stopwatch_sleep(ms, [] { stopwatch_calls++; });
  EXPECT_EQ(stopwatch_calls, 3);
}

// --- Start-up, tokens and dispatch ------------------------------------------------------------

TEST(Uci, VersionFlagReadsNoInput) {
  // The "uci" line is sent although nothing should read it: five lines in all, the start-up text
  // with the version as the last, mean that it got no answer. A blank line separates the version
  // from what is above it.
  EngineProcess e({"-v"});
  e.line("uci");
  EXPECT_EQ(e.finish(), 0);
  ASSERT_EQ(e.lines.size(), 5u) << join(e.lines);
  EXPECT_EQ(e.lines[3], "");
  EXPECT_EQ(e.lines[4], "Tavrel chess engine by the Tavrel developers (v3.0)");
}

TEST(Uci, EmptyInputAndUnknownArgument) {
  // An unknown argument is ignored, and input that ends at once is a normal end with status 0. The
  // five lines are the start-up text alone; it is what replies() leaves out in the other tests.
  EngineProcess e({"--whatever"});
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.lines.size(), 5u) << join(e.lines);
}

TEST(Uci, Identity) {
  // Two options are changed before "uci", yet the list must still show the defaults, 128 for Hash
  // and 0 for Contempt, because a GUI reads them as defaults and not as current values. The
  // comparison is exact, so a new option, a changed range or another order has to be entered here
  // as well.
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "setoption name Hash value 1\nsetoption name Contempt value 9\nuci\n"),
            0);
  const std::vector<std::string> expected = {
      "id name tavrel v3.0",
      "id author the Tavrel developers",
      "",
      "option name Move Overhead type spin default 0 min 0 max 50000",
      "option name Hash type spin default 128 min 1 max 32766",
      "option name Ponder type check default false",
      "option name OwnBook type check default false",
      "option name Contempt type spin default 0 min -250 max 250",
      "option name Clear Hash type button",
      "option name Standard Info type check default false",
      "option name Threads type spin default 1 min 1 max 256",
      "option name UCI_Chess960 type check default false",
      "option name Search type combo default Classic var Classic var Strong",
      "option name MultiPV type spin default 1 min 1 max 256",
      "option name SyzygyPath type string default <empty>",
      "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
      "option name Syzygy50MoveRule type check default true",
      "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1600 min 1320 max 1800",
      "option name Level Seed type spin default 0 min 0 max 2147483647",
      std::string("option name EvalFile type string default ") + nnue_builtin_name(),
      "uciok",
  };
  EXPECT_EQ(e.replies(), expected);
}

std::vector<std::string> tokens_of(const char* line, int slots) {
  // The tokenizer takes a writable line, so a literal cannot be passed to it. The copy includes
  // the terminating zero. The tokens are pointers into that copy, so they are turned into strings
  // before it goes out of scope.
  std::vector<char> copy(line, line + std::char_traits<char>::length(line) + 1);
  std::vector<char*> cut(static_cast<size_t>(slots));
  const int n = uci_tokenize(copy.data(), cut.data(), slots);
  return std::vector<std::string>(cut.begin(), cut.begin() + n);
}

TEST(Tokenize, AnyWhiteSpaceSeparates) {
  using V = std::vector<std::string>;
  // The slots are the size of the token table. Tokens beyond it are dropped, not joined to the
  // last: "a b c d" with two slots gives "a" and "b".
  struct Case {
    const char* line;
    int slots;
    V tokens;
  } cases[] = {
      {"go depth 5\n", 8, {"go", "depth", "5"}},
      {"go depth 5 \n", 8, {"go", "depth", "5"}},
      {"  a   b  ", 8, {"a", "b"}},
      {"\ta\t b\r\n", 8, {"a", "b"}},
      {" \t \n", 8, {}},
      {"", 8, {}},
      {"a b c d", 2, {"a", "b"}},
      {"a \t b c", 2, {"a", "b"}},
      {"e4;\n", 4, {"e4;"}},
      {"go\tdepth\v5\fx\ry", 8, {"go", "depth", "5", "x", "y"}},
      // Bytes of 128 and above are no white space.
      {"a\240b \205c", 8, {"a\240b", "\205c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokens_of(c.line, c.slots), c.tokens) << c.line;
    // The count knows no table size, so it is compared with a cut into 64 slots, more than any row
    // needs: "a b c d" counts as four even where only two slots are given. The two functions must
    // agree on what separates words, since a table sized by the one is filled by the other.
    EXPECT_EQ(uci_count_tokens(c.line), tokens_of(c.line, 64).size()) << c.line;
  }
}

TEST(Uci, TokenisingAndDispatch) {
  // Unknown words at the front of a line are skipped until a command is found, and that command
  // takes the rest: "foo isready" answers, and "isready isready" answers once. Commands are
  // case-sensitive. A last line without a newline still counts.
  struct Case {
    const char* input;
    size_t readyok;
  } cases[] = {
      {"isready\n", 1},       {"isready \n", 1},    {"isready\r\n", 1},
      {"   isready   \n", 1}, {"foo isready\n", 1}, {"foo bar isready isready\n", 1},
      {"ISREADY\n", 0},       {"\tisready\n", 1},   {"\n", 0},
      {"    \n", 0},          {"foo\n", 0},         {"foo quit\nisready\n", 0},
      {"quit\nisready\n", 0}, {"isready", 1},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, c.input), 0) << c.input;
    EXPECT_EQ(e.count_prefix("readyok"), c.readyok) << c.input;
    // The number of replies equals the number of "readyok" lines, so unknown words and blank lines
    // produce no output of any kind.
    EXPECT_EQ(e.replies().size(), c.readyok) << c.input << join(e.lines);
  }
}

// Tabs and the other white space separate tokens as blanks do, in every command.
TEST(Uci, AnyWhiteSpaceSeparatesTokens) {
  const struct {
    const char* input;
    const char* wanted;  // a line of the output
    int depth;           // the deepest "info depth", 0 for no search
  } rows[] = {
      {"go\tdepth 5\n", nullptr, 5},
      {"go depth\t5\n", nullptr, 5},
      {"go\vdepth\f4\r\n", nullptr, 4},
      {"position startpos\tmoves e2e4\nd\n",
       "fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0", 0},
      {"position\tfen 4k3/8/8/8/8/8/8/4K3\tb - - 7\t9\nd\n", "fen: 4k3/8/8/8/8/8/8/4K3 b - - 7", 0},
      {"setoption\tname Hash\tvalue 1\ntt status\n", "entries = 0/65536 (0%)", 0},
  };
  for (const auto& r : rows) {
    EngineProcess e;
    e.send(r.input);
    // A search has to finish before the input is closed, as the end of input would cut it short
    // and the depth below would not be reached. Rows without a search need no such wait.
    if (r.depth > 0) {
      ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.input;
    }
    EXPECT_EQ(e.finish(), 0) << r.input;
    if (r.wanted) {
      EXPECT_EQ(e.count_prefix(r.wanted), 1u) << r.input << join(e.lines);
    }
    EXPECT_EQ(deepest_info(e), r.depth) << r.input;
    EXPECT_EQ(e.count_prefix("bestmove"), r.depth > 0 ? 1u : 0u) << r.input;
  }
  // An option value read across a tab is checked as any other.
  EngineProcess e;
  // The option is found and its value refused, which ends the engine with status 1. Had the tab
  // been taken as part of the name, the line would only have been reported as an unknown option.
  EXPECT_EQ(run_engine(e, "setoption name Threads\tvalue 0\nisready\n"), 1);
  EXPECT_EQ(e.lines.back(), "threads were too few 0 vs min 1");
}

// The machine's memory available now, in MiB (0 when unknown).
long available_mib() {
  // Goes through the file word by word until the label is found and the number behind it is read.
  // The kernel gives that number in KiB, hence the division. Without the file or the label the
  // result is 0.
  std::ifstream meminfo("/proc/meminfo");
  std::string word;
  long kib = 0;
  while (meminfo >> word)
    if (word == "MemAvailable:" && meminfo >> kib) break;
  return kib / 1024;
}

// A table the machine cannot give now is refused before anything is touched; the old table and
// its entries stay.
TEST(Uci, HashLargerThanTheAvailableMemoryIsRefused) {
  const long mib = available_mib() + 1;
  // One MiB above what is available is a request the machine cannot meet. A result of 1 means the
  // memory is unknown, and more than 32766 would be refused by the option's own range, with a
  // fatal message instead of the one tested here.
  if (mib <= 1 || mib > 32766) GTEST_SKIP() << "available memory " << mib << " MiB";
  EngineProcess e;
  e.line("setoption name Hash value 1");
  // The search puts entries into the small table first; an empty one could not show that the old
  // entries were kept.
  e.line("go depth 4");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("setoption name Hash value " + std::to_string(mib));
  e.line("tt status");
  ASSERT_TRUE(e.read_prefix("entries = ", WAIT_MS));
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("info string hash of " + std::to_string(mib) +
                           " MiB could not be allocated, table kept"),
            1u)
      << join(e.lines);
  std::string entries;
  for (const std::string& l : e.lines)
    if (l.rfind("entries = ", 0) == 0) entries = l;
  // Still 65536 slots, the size of the 1 MiB table, and not zero of them used: neither the table
  // nor its contents changed with the refused request.
  EXPECT_NE(entries.rfind("entries = 0/", 0), 0u) << entries;
  EXPECT_NE(entries.find("/65536 "), std::string::npos) << entries;
}

TEST(Uci, LongLines) {
  // The string of 511 words puts "isready" at the 512th place and the longer one at the 513th, on
  // either side of a power of two where a fixed token table would end. The words are unknown ones,
  // so they are passed over until the command is reached.
  std::string junk511, junk512;
  for (int i = 0; i < 511; i++) junk511 += "x ";
  junk512 = junk511 + "x ";
  std::string many;
  for (int i = 0; i < 4000; i++) many += "d ";
  struct Case {
    std::string input;
    size_t readyok;
  } cases[] = {
      {junk511 + "isready\n", 1},                 // token 512
      {junk512 + "isready\n", 1},                 // token 513: the table grows with the line
      {many + "\nisready\n", 1},                  // 4000 tokens, the first a command
      {many + "isready\n", 0},                    // "d" takes the rest of the line as its arguments
      {std::string(8191, ' ') + "isready\n", 1},  // one line, however long
      {std::string(9000, 'y') + "\nisready\n", 1},
      {std::string(9000, 'y') + "isready\n", 0},  // no piece of a line is a line of its own
  };
  for (const Case& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, c.input), 0);
    EXPECT_EQ(e.count_prefix("readyok"), c.readyok) << c.input.substr(0, 40);
  }
}

// --- Options ----------------------------------------------------------------------------------

TEST(Uci, OptionValuesOutOfRangeAreFatal) {
  // A value that is no number reads as 0, so "abc" is below the range of Hash. The two long
  // numbers can be worked out: -5 as an unsigned 64-bit number is 2^64 - 5, and 4294967546 is 2^32
  // + 250, which shows as 250 once cut to an int although the range check saw the large value.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"setoption name Contempt value 251", "contempt was too big 251 vs max 250"},
      {"setoption name Contempt value -251", "contempt was too small -251 vs min -250"},
      {"setoption name Hash value 0", "hash size was too small 0 vs min 1"},
      {"setoption name Hash value abc", "hash size was too small 0 vs min 1"},
      {"setoption name Hash value 32767", "hash size was too big 32767 vs max 32766"},
      {"setoption name Move Overhead value 50001", "overhead was too big 50001 vs max 50000"},
      {"setoption name Move Overhead value -1", "overhead was too small -1 vs min 0"},
      {"setoption name MultiPV value 0", "multipv was too small 0 vs min 1"},
      {"setoption name MultiPV value 257", "multipv was too big 257 vs max 256"},
      {"setoption name UCI_Elo value 1319", "elo was too small 1319 vs min 1320"},
      {"setoption name UCI_Elo value 1801", "elo was too big 1801 vs max 1800"},
      {"setoption name UCI_Elo value x", "elo was too small 0 vs min 1320"},
      {"setoption name Level Seed value -1", "level seed was too small -1 vs min 0"},
      {"setoption name Level Seed value 2147483648",
       "level seed was too big 2147483648 vs max 2147483647"},
      {"setoption name Threads value 0", "threads were too few 0 vs min 1"},
      {"setoption name Threads value 257", "threads were too many 257 vs max 256"},
      {"setoption name SyzygyProbeDepth value 0", "syzygy probe depth was too small 0 vs min 1"},
      {"setoption name SyzygyProbeDepth value 101",
       "syzygy probe depth was too big 101 vs max 100"},
      {"setoption name SyzygyProbeLimit value -1", "syzygy probe limit was too small -1 vs min 0"},
      {"setoption name SyzygyProbeLimit value 8", "syzygy probe limit was too big 8 vs max 7"},
      // Each option shows a refused value in its own width: the hash size as an unsigned
      // long, the level seed as a long, the others as an int.
      {"setoption name Hash value -5", "hash size was too small 18446744073709551611 vs min 1"},
      {"setoption name Contempt value 4294967546", "contempt was too big 250 vs max 250"},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    // An "isready" follows the refused option, and its missing answer shows that the engine
    // stopped at the bad line. The message has to be the last line of the output.
    EXPECT_EQ(run_engine(e, std::string(c.line) + "\nisready\n"), 1) << c.line;
    ASSERT_FALSE(e.lines.empty());
    EXPECT_EQ(e.lines.back(), c.message) << c.line;
    EXPECT_EQ(e.count_prefix("readyok"), 0u);
  }
}

// Contempt reaches the draw score of the search, and each change reaches the next search (of an
// emptied table, which would keep the scores of the last): with the fifty-move count at 99 every
// move here draws, at -(contempt x 4 / 24) for the side to move (the two rooks' phase is 4).
TEST(Uci, ContemptScoresTheDrawsOfTheNextSearch) {
  // 250 x 4 / 24 is 41.67 and is cut to 41. The blank that ends each expected text stops a longer
  // number from matching. The three scores differ, so counting over the output of the whole
  // process still finds just the line of the current step.
  const struct {
    const char* contempt;
    const char* line;
  } steps[] = {{"250", "info depth 4 score cp -41 "},
               {"0", "info depth 4 score cp 0 "},
               {"-250", "info depth 4 score cp 41 "}};
  EngineProcess e;
  for (const auto& step : steps) {
    e.line(std::string("setoption name Contempt value ") + step.contempt);
    e.line("ucinewgame");
    e.line("position fen 4k3/8/8/8/8/8/8/R3K2R w - - 99 1");
    e.line("go depth 4");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << step.contempt;
    EXPECT_EQ(e.count_prefix(step.line), 1u) << step.contempt << join(e.lines);
  }
  EXPECT_EQ(e.finish(), 0);
}

TEST(Uci, OptionsAccepted) {
  // A null reply means that the option was accepted or the line passed over in silence. A number
  // that cannot be read counts as 0, which is within the range of Contempt. "setoption nam" and
  // "to" in place of "value" are no option lines at all, so even a 0 for Hash does no harm there.
  // An unknown name is reported by its first word alone.
  struct Case {
    const char* line;
    const char* reply;  // nullptr: nothing
  } cases[] = {
      {"setoption name Contempt value 250", nullptr},
      {"setoption name Contempt value -250", nullptr},
      {"setoption name Contempt value x", nullptr},
      {"setoption name Move Overhead value 50000", nullptr},
      {"setoption name Move Overhead value 0", nullptr},
      {"setoption name Hash value 1", nullptr},
      {"setoption name Threads value 256", nullptr},
      {"setoption name Threads value 1", nullptr},
      {"setoption name Ponder value TRUE", nullptr},
      {"setoption name OwnBook value false", nullptr},
      {"setoption name UCI_LimitStrength value TRUE", nullptr},
      {"setoption name UCI_Elo value 1320", nullptr},
      {"setoption name UCI_Elo value 1800", nullptr},
      {"setoption name Level Seed value 2147483647", nullptr},
      {"setoption name Clear Hash", nullptr},
      {"setoption name Clear Hash ", nullptr},
      {"setoption name Hash value 1 ", nullptr},
      {"setoption name Move Overhead value 10 \t", nullptr},
      {"setoption nam Hash value 0", nullptr},
      {"setoption name Foo value 1", "unknown option 'Foo'"},
      {"setoption name Foo Bar value 1", "unknown option 'Foo'"},
      {"setoption name Move Overhead value 1 2", "unknown option 'Move'"},
      {"setoption name Hash value 1 2", "unknown option 'Hash'"},
      {"setoption name Move value 5", "unknown option 'Move'"},
      {"setoption name Move Overheads value 5", "unknown option 'Move'"},
      {"setoption name Overhead Move value 5", "unknown option 'Overhead'"},
      {"setoption name Hashes value 5", "unknown option 'Hashes'"},
      {"setoption name Has value 5", "unknown option 'Has'"},
      {"setoption name Contempt to 5", nullptr},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, std::string(c.line) + "\nisready\n"), 0) << c.line;
    std::vector<std::string> expected;
    // Expecting the exact replies, with "readyok" at the end, proves both that the engine went on
    // and that accepted options print nothing.
    if (c.reply) expected.push_back(c.reply);
    expected.push_back("readyok");
    EXPECT_EQ(e.replies(), expected) << c.line;
  }
}

TEST(Uci, LongEchoedWordsAreWrittenWhole) {
  // Eight thousand letters are more than a fixed output buffer would be likely to hold. The move
  // begins with four readable squares, so it is reported as illegal and is not the fatal case of a
  // text too short to be a move.
  const std::string name(8000, 'N'), move = "e2e5" + std::string(8000, 'x');
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "setoption name " + name + " value 1\nposition startpos moves " + move +
                              "\ndo " + move + "\nisready\n"),
            0);
  const std::vector<std::string> expected = {"unknown option '" + name + "'",
                                             "info string illegal move: " + move,
                                             "info string illegal move: " + move, "readyok"};
  EXPECT_EQ(e.replies(), expected);
}

TEST(Uci, HashOfOneMiBHas65536Entries) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e,
                       "setoption name Hash value 1\ntt print 99999999999\ntt print 10\n"
                       "tt print -3\nisready\n"),
            0);
  // One MiB over 65536 entries is 16 bytes for each. A request beyond the table's end prints the
  // whole table, 10 prints ten rows and a negative number none, which makes 65536 + 10 rows.
  EXPECT_EQ(e.count_prefix("[ "), 65536u + 10u);
  EXPECT_EQ(e.count_prefix("readyok"), 1u);
}

// --- Position ---------------------------------------------------------------------------------

TEST(Uci, PositionCommands) {
  // The reference comes from a FEN and the first rows from played moves, so the comparison covers
  // the hash key, the en passant square and the counters as both routes set them.
  const std::string after_e4_e5 = position_after(
      "position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n");
  struct Case {
    // Both texts hold a "fen:" and a "hash:" line. Among the rows are trailing blanks, longer
    // words such as "startposition" and "movesxyz", a FEN with and without its two counters, and
    // the short form "pf". A "position" line that cannot be used leaves the earlier position in
    // place.
    std::string commands, same_as;
  } cases[] = {
      {"position startpos moves e2e4 e7e5\n", after_e4_e5},
      {"position startpos moves e2e4 e7e5 \n", after_e4_e5},
      {"position startpos moves e2e4 e7e5 \r\n", after_e4_e5},
      {"position startposition moves e2e4 e7e5\n", after_e4_e5},
      {"position startpos movesxyz e2e4 e7e5\n", after_e4_e5},
      {"position startpos moves e2e4 e7e5\nposition nonsense\n", after_e4_e5},
      {"position startpos moves e2e4 e7e5\nposition\n", after_e4_e5},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4 e7e5\n",
       after_e4_e5},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4 e7e5\n",
       after_e4_e5},
      {"position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 \n",
       after_e4_e5},
      {"pf rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n", after_e4_e5},
      {"pf rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 \n", after_e4_e5},
      {"position startpos moves e2e4\ndo e7e5\n", after_e4_e5},
      {"position startpos\n", position_after("")},
      {"position startpos moves\n", position_after("")},
      {"position fen 8/8/8/8/8/8/8/K6k w - -\n",
       position_after("position fen 8/8/8/8/8/8/8/K6k w - - 0 1\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(position_after(c.commands), c.same_as) << c.commands;
  // Without this check the rows above would also pass if the moves were ignored everywhere, since
  // then both sides would show the initial position.
  EXPECT_NE(after_e4_e5, position_after(""));
}

TEST(Uci, UpperCasePromotionLetters) {
  // The text ends with " moves ", seven characters, so cutting seven off the end leaves the bare
  // position command that the later steps need.
  const std::string fen = "position fen 1n5k/P7/8/8/8/8/8/K7 w - - 0 1 moves ";
  struct Case {
    const char *upper, *lower;
  } cases[] = {{"a7a8Q", "a7a8q"}, {"a7a8R", "a7a8r"}, {"a7a8B", "a7a8b"},
               {"a7a8N", "a7a8n"}, {"a7b8Q", "a7b8q"}, {"a7b8N", "a7b8n"}};
  for (const Case& c : cases) {
    const std::string lower = position_after(fen + c.lower + "\n");
    // Makes sure that the lower-case promotion was really played. If both spellings were refused,
    // the two positions would be equal without any move having been made.
    EXPECT_NE(lower, position_after(fen.substr(0, fen.size() - 7) + "\n")) << c.lower;
    EXPECT_EQ(position_after(fen + c.upper + "\n"), lower) << c.upper;
    EngineProcess e;
    EXPECT_EQ(
        run_engine(e, fen.substr(0, fen.size() - 7) + "\ngo depth 2 searchmoves " + c.upper + "\n"),
        0);
    // A refused move in "searchmoves" would be reported with "info string". None may appear, and
    // the answer must come back in lower case, the form the protocol uses.
    EXPECT_EQ(e.count_prefix("info string"), 0u) << c.upper;
    EXPECT_EQ(e.count_prefix(std::string("bestmove ") + c.lower), 1u) << c.upper;
  }
}

TEST(Uci, IllegalMoveInPositionKeepsThePositionBeforeIt) {
  const std::string after_e4 = position_after("position startpos moves e2e4\n");
  // Black is to move after e2e4, so the list mixes moves of the wrong side, moves of no piece, a
  // bad promotion letter and text that names no squares. All are only reported; they do not end
  // the engine.
  for (const char* bad : {"e2e5", "e7e8x", "h1h1", "e1g1", "a3a4", "zzzz"}) {
    EngineProcess e;
    // Two moves follow the bad one. They would be legal after e2e4, so the comparison at the end
    // fails if the reading went on past it.
    const std::string cmd = std::string("position startpos moves e2e4 ") + bad + " e7e5 g1f3\n";
    EXPECT_EQ(run_engine(e, cmd + "d\n"), 0);
    const std::vector<std::string> expected_line = {std::string("info string illegal move: ") +
                                                    bad};
    EXPECT_EQ(e.count_prefix("info string"), 1u) << bad;
    EXPECT_EQ(e.count_prefix(expected_line[0]), 1u) << bad;
    EXPECT_EQ(position_after(cmd), after_e4) << bad;
  }
}

// A move list of any length is read whole: GUIs send the whole game with every move.
std::string shuffles(int plies) {
  // Four knight moves bring the board back to where it began, so a number of plies divisible by 4
  // keeps the position and a remainder of 1 leaves White's knight on f3 with Black to move: 600 is
  // 150 rounds, 601 one move more.
  static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string s;
  for (int i = 0; i < plies; i++) s += std::string(" ") + cycle[i % 4];
  return s;
}

TEST(Uci, LongMoveListsAreReadWhole) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  const std::string knight_out = "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R";
  // Takes the first of the two lines, the one with the hash key. The "fen:" line would not do,
  // because it contains the count of plies without a capture or pawn move, which differs from row
  // to row.
  const std::string start_hash = position_after("").substr(0, position_after("").find('\n'));
  struct Case {
    std::string line;
    std::string fen;  // what "d" shows afterwards
  } cases[] = {
      {"position startpos moves" + shuffles(600), start + " w KQkq - 600"},
      {"position startpos moves" + shuffles(601), knight_out + " b KQkq - 601"},
      {"position fen " + start + " w KQkq - 0 1 moves" + shuffles(1004), start + " w KQkq - 1004"},
      // Longer than 8191 characters.
      {"position startpos moves" + shuffles(2001), knight_out + " b KQkq - 2001"},
      // The bad move is found past the 512th token; the moves before it stay played.
      {"position startpos moves" + shuffles(1000) + " e2e5 e2e4", start + " w KQkq - 1000"},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line(c.line);
    e.line("d");
    e.line("go depth 1");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.fen;
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("fen: " + c.fen), 1u) << c.fen << join(e.lines);
    if (c.fen.rfind(start + " ", 0) == 0) {
      // The key depends on the board and the rights, not on how long the game was, so hundreds of
      // plies that return to the start must give the start's key again.
      EXPECT_EQ(e.count_prefix(start_hash), 1u) << c.fen;
    }
    EXPECT_EQ(e.count_prefix("info string"), c.line.find("e2e5") == std::string::npos ? 0u : 1u);
    // The move answers for the side to move: from White's first two ranks or Black's last two.
    const std::string best = e.lines.back();
    ASSERT_EQ(best.rfind("bestmove ", 0), 0u);
    // "bestmove " has nine characters, so index 9 is the file and index 10 the rank of the square
    // the piece leaves. In these positions White can move only from ranks 1 and 2, and Black only
    // from 7 and 8.
    const char rank = best[10];
    const bool white = c.fen.find(" w ") != std::string::npos;
    EXPECT_TRUE(white ? rank == '1' || rank == '2' : rank == '7' || rank == '8') << best;
  }
}

// A game of more than a thousand plies (every pawn push resets the fifty-move count, 88 plies
// of knight moves between) searches and prints exactly as the short game that reaches the same
// position through the same last 16 positions: the history ring wraps without a trace.
TEST(Uci, GamesLongerThanTheHistoryRing) {
  const char* const pushes[] = {"a2a3", "a7a6", "a3a4", "a6a5", "b2b3", "b7b6", "b3b4", "b6b5",
                                "c2c3", "c7c6", "c3c4", "c6c5", "d2d3", "d7d6", "d3d4", "d6d5",
                                "e2e3", "e7e6", "e3e4", "e6e5", "h2h3", "h7h6", "h3h4", "h6h5"};
  std::string short_game = "position startpos moves", long_game = short_game;
  for (size_t i = 0; i < std::size(pushes); i += 2) {
    // 88 plies are 22 full rounds, so the knights are home again before the next two pawn moves.
    // The long game has 12 x (88 + 2) + 16 = 1096 plies and the short one 24 + 16 = 40, and both
    // end on the same board with a halfmove count of 16.
    long_game += shuffles(88);
    for (std::string* g : {&short_game, &long_game})
      *g += std::string(" ") + pushes[i] + " " + pushes[i + 1];
  }
  short_game += shuffles(16);
  long_game += shuffles(16);
  // A game text has two blanks before its moves and one more for each ply, so the blanks less two
  // are the plies.
  ASSERT_GT(std::count(long_game.begin(), long_game.end(), ' ') - 2, 1000);
  auto transcript = [](const std::string& game) {
    EngineProcess e;
    e.line(game);
    e.line("d");
    e.line("go depth 7");
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    EXPECT_EQ(e.finish(), 0);
    std::vector<std::string> out;
    // Nodes per second depend on the machine's speed at that moment, so the field is cut out.
    // Depths, scores, node counts and lines of play must be the same in both transcripts.
    static const std::regex nps(R"( nps \d+)");
    for (const std::string& l : e.replies()) out.push_back(std::regex_replace(l, nps, ""));
    return out;
  };
  const std::vector<std::string> expected = transcript(short_game);
  // Two transcripts that were both nearly empty would be equal too. This check and the exact
  // "fen:" line prove that the short game was read and searched before the long one is compared
  // with it.
  ASSERT_GT(expected.size(), 10u);
  EXPECT_EQ(std::count(expected.begin(), expected.end(),
                       "fen: rnbqkbnr/5pp1/8/ppppp2p/PPPPP2P/8/5PP1/RNBQKBNR w KQkq - 16"),
            1);
  EXPECT_EQ(transcript(long_game), expected);
}

// The book is for the first moves since the position was set; a game that has filled the
// history ring is past it even when the ring's index has come round to a book ply.
TEST(Uci, BookIsNotConsultedOnceTheRingHasWrapped) {
  // All three counts divide by 4, so the board is the initial one each time and a book that looked
  // at the position alone would answer. A line for depth 3 means a search took place: it must be
  // missing at 0 plies and present at 256 and 260.
  for (int plies : {0, 256, 260}) {
    EngineProcess e;
    e.line("setoption name OwnBook value true");
    e.line("position startpos moves" + shuffles(plies));
    e.line("go depth 3");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << plies;
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("info depth 3"), plies == 0 ? 0u : 1u) << plies;
  }
}

TEST(Uci, MalformedPositionTextIsFatal) {
  // These texts end the engine, unlike the illegal moves above that are only reported: a move of
  // three characters, a1a1, and a FEN with fewer than the four parts it needs.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"position startpos moves e2e", "illegal uci move: e2e"},
      {"position startpos moves a1a1", "invalid move"},
      {"position fen 8/8/8 w", "FEN was not comprised of at least 4 parts"},
      {"pf 8/8/8/8/8/8/8/K6k w", "FEN was not comprised of at least 4 parts"},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, std::string(c.line) + "\nisready\n"), 1) << c.line;
    ASSERT_FALSE(e.lines.empty());
    EXPECT_EQ(e.lines.back(), c.message) << c.line;
  }
}

// --- Go ---------------------------------------------------------------------------------------

TEST(Go, DepthLimitedForms) {
  // The depth is what the search must reach on its own, with no "stop". A line from which no limit
  // can be read, such as "go foo bar" or "go depth x", counts as an empty clock and gets the same
  // depth 3 as a clock below 50 ms.
  struct Case {
    const char* line;
    int depth;
  } cases[] = {
      {"go depth 2", 2},           {"go depth 258", 2},  // the depth is taken modulo 256
      {"go wtime 40 btime 40", 3},                       // clock below 50 ms: depth 3, no timer
      {"go wtime 100 winc 0", 3},                        // negative share
      {"go movetime -5", 3},  // not a digit: the clocked form, empty clock
      {"go depth x", 3},           {"go depth 2 ", 2},  // a trailing blank changes nothing
      {"go depth 2 \r", 2},        {"go btime 99999 wtime 10", 3},  // White's clock counts
      {"go foo bar", 3},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line(c.line);
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.line;
    // The input is closed only after the answer, because its end would stop a search that is still
    // running.
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(deepest_info(e), c.depth) << c.line;
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << c.line;
  }
}

TEST(Go, TimedFormsEnd) {
  for (const char* line :
       {"go movetime 0", "go movetime 30", "go time 20", "go", "go wtime 3000 btime 3000",
        "go wtime 3000 btime 3000 winc 100 binc 100", "go wtime 1000 winc 600"}) {
    // No depth is checked, as it depends on the machine. What counts is that one answer comes
    // without a "stop", also for a move time of zero, a bare "go" and a clock within two
    // increments, where 600 / 2 = 300 ms are allotted.
    EngineProcess e;
    e.line(line);
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << line;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << line;
  }
}

TEST(Go, RepeatedZeroTimeSearchesEachEnd) {
  EngineProcess e;
  // All twenty run in one process. A limit of zero may expire before the search has properly
  // begun, so this would show a stop that is lost at the start of a search, or one left over that
  // hits the next.
  for (int i = 0; i < 20; i++) {
    e.line("go movetime 0");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << i;
  }
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

TEST(Go, SingleLegalMove) {
  const std::string only = "position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1\n";
  {
    EngineProcess e;
    // Capturing the queen is the only legal move, so the clock is not spent on it: the answer
    // comes at once and without any "info" line. The "do" that follows then finds a move to play
    // even though nothing was searched.
    EXPECT_EQ(run_engine(e, only + "go wtime 60000 btime 60000\ndo\nd\n"), 0);
    const std::vector<std::string> r = e.replies();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], "bestmove a1b2");
    EXPECT_EQ(e.count_prefix("info"), 0u);
    EXPECT_EQ(e.count_prefix("fen: k7/8/8/8/8/8/1K6/8 b"), 1u) << join(r);
  }
  {
    // Under a depth limit it is searched like any other position.
    EngineProcess e;
    e.send(only + "go depth 2\n");
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(deepest_info(e), 2);
  }
}

TEST(Go, InfiniteStaysResponsiveUntilStop) {
  EngineProcess e;
  e.line("go infinite");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  e.line("go depth 1");
  e.line("go wtime 1000 btime 1000");
  e.line("do");
  e.line("setoption name Hash value 1");
  e.line("position startpos moves e2e4");
  e.line("ucinewgame");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  EXPECT_EQ(e.count_prefix("bestmove"), 0u);
  // The six commands between the two "isready" lines are refused, with one line each: two "go",
  // the "do", the option, the position and the new game. The second "readyok" shows that all six
  // have been read before the lines are counted.
  EXPECT_EQ(e.count_prefix("info string"), 6u) << join(e.lines);
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // The search's position is still the initial one, and a new search may start.
  e.line("go depth 1");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  // One answer for the infinite search and one for the depth-1 search after it. The refused "go"
  // lines must not be kept and answered later.
  EXPECT_EQ(e.count_prefix("bestmove"), 2u);
  EXPECT_EQ(e.count_prefix("time management BUG"), 0u);
}

TEST(Go, RepliesNeverLandInsideSearchLines) {
  EngineProcess e;
  std::string burst = "go infinite\n";
  // Sixty replies in a row, written while the search prints its own lines, give the two writers
  // many chances to mix their output. After the answer the next round starts its search at once.
  for (int i = 0; i < 60; i++) burst += "isready\n";
  burst += "stop\n";
  for (int round = 0; round < 15; round++) {
    e.send(burst);
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << round;
  }
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("readyok"), 15u * 60u);
  for (const std::string& l : e.replies()) {
    // Any other line fails, among them an "info string" for a refused "go". A reply that landed
    // inside a search line would leave "ready" in it, and the total of 900 would be short as well.
    const bool known = l == "readyok" || is_bestmove(l) ||
                       (l.rfind("info depth ", 0) == 0 && l.find("ready") == std::string::npos);
    EXPECT_TRUE(known) << l;
  }
}

TEST(Go, SecondClockedGoIsRefused) {
  EngineProcess e;
  e.line("setoption name Hash value 1");
  e.line("go wtime 300000 btime 300000");
  e.line("go wtime 30000 btime 30000");
  // The refusal has to come while the first search still runs. Afterwards there are two answers
  // for three "go" lines, so the refused one neither replaced the running search nor was put off.
  ASSERT_TRUE(e.read_prefix("info string go ignored"));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("go wtime 3000 btime 3000");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 2u);
}

int thread_count(pid_t pid) {
  // Looks for the label in the process's status file and then reads the word behind it into the
  // same variable. The result is -1 when the file or the label is not there.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "Threads:" && status >> word) return std::stoi(word);
  return -1;
}

TEST(Go, TimersOfStoppedSearchesDoNotPileUp) {
  EngineProcess e;
  for (int i = 0; i < 40; i++) {
    // The time limits run to minutes while the searches are stopped at once, so a timer that slept
    // on after its search would still be there at the end: forty of them if none were removed.
    e.line(i % 2 ? "go movetime 100000" : "go wtime 900000 btime 900000");
    e.line("stop");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << i;
  }
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  // Gives threads that are about to finish a moment to do so before they are counted.
  e.drain(100);
  // The command thread and at most the timer of the last search.
  EXPECT_LE(thread_count(e.pid()), 3);
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

TEST(Go, QuitOrEndOfInputDuringSearch) {
  for (const char* end : {"quit\n", ""}) {
    EngineProcess e;
    // With an empty ending nothing follows the "go", and finish() closes the input while the
    // search is running. Both ways out must stop the search and end with status 0, not wait for a
    // search that has no limit.
    e.send(std::string("go infinite\n") + end);
    EXPECT_EQ(e.finish(WAIT_MS), 0);
  }
  EngineProcess e;
  e.send("go wtime 100000 btime 100000\nquit\nisready\n");
  EXPECT_EQ(e.finish(WAIT_MS), 0);
  EXPECT_EQ(e.count_prefix("readyok"), 0u);
}

TEST(Go, PonderRunsWhileOptionOff) {
  // The option only says that pondering may happen: the search runs and ends as any other.
  for (const char* end : {"ponderhit", "stop"}) {
    EngineProcess e;
    e.line("go ponder wtime 60000 btime 60000");
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok"));
    // No answer may come in this time: the search waits for the GUI's word although the option was
    // not switched on.
    EXPECT_FALSE(e.read_until(is_bestmove, 300)) << end;
    e.line(end);
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << end;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_GT(e.count_prefix("info depth"), 0u) << end;
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << end;
  }
}

TEST(Go, PonderAnywhereOnTheLine) {
  // "ponder" as the last word too (polyglot sends it there): the search waits for the GUI.
  for (const char* line :
       {"go wtime 127890 btime 82997 winc 2000 binc 2000 ponder", "go depth 5 ponder",
        "go movetime 300 ponder", "go wtime 3000 btime 3000 ponder", "go ponder depth 5"}) {
    for (const char* end : {"ponderhit", "stop"}) {
      EngineProcess e;
      e.line("setoption name Ponder value true");
      e.line(line);
      e.line("isready");
      ASSERT_TRUE(e.read_line("readyok")) << line;
      // Half a second is longer than the 300 ms move time among the rows, and a depth of 5 is
      // normally done sooner than that. A clock started too early or an answer given on completion
      // would therefore show here.
      EXPECT_FALSE(e.read_until(is_bestmove, 500)) << line << " / " << end;
      e.line(end);
      ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << line << " / " << end;
      e.line("quit");
      EXPECT_EQ(e.finish(), 0);
      EXPECT_EQ(e.count_prefix("bestmove"), 1u) << line << " / " << end;
    }
  }
}

TEST(Go, PonderThenPonderhit) {
  EngineProcess e;
  e.line("setoption name Ponder value true");
  e.line("go ponder wtime 2000 btime 2000");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  EXPECT_FALSE(e.read_until(is_bestmove, 300));  // pondering has no timer
  e.line("ponderhit");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // A pondering search stopped before the ponderhit: the ponderhit finds nothing to clock.
  e.line("go ponder wtime 60000 btime 60000");
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // The search is already answered, so there is no clock left to start. The second "ponderhit"
  // checks that the first left nothing behind either; the depth-3 and clocked searches below must
  // then run as usual.
  e.line("ponderhit");
  e.line("ponderhit");
  // A later unbounded search is not cut short by a clock left behind.
  e.line("go depth 3");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("go wtime 2000 btime 2000");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  // Two pondering searches, the one of depth 3 and the clocked one make four answers. The stray
  // "ponderhit" lines add none.
  EXPECT_EQ(e.count_prefix("bestmove"), 4u);
  EXPECT_EQ(e.count_prefix("info string - time management BUG"), 0u);
}

TEST(Go, PonderingSearchThatEndsByItself) {
  // Checkmated: the pondering search has no move and runs out of depths on its own.
  EngineProcess e;
  e.line("setoption name Ponder value true");
  e.line("position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  e.line("go ponder wtime 60000 btime 60000");
  // Done, it still answers only at the ponderhit, and then at once.
  EXPECT_FALSE(e.read_until(is_bestmove, 300));
  e.line("ponderhit");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("position startpos");
  e.line("go wtime 2000 btime 2000");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 2u);
  // The answer to the second search must be the very last line, so nothing left over from the
  // pondering search is printed after it.
  EXPECT_EQ(e.lines.back().rfind("bestmove", 0), 0u) << join(e.lines);
}

TEST(Go, BookAnswersAtOnceAndLeavesThePosition) {
  const std::set<std::string> first = {"d2d4", "e2e4", "g1f3", "c2c4", "g2g3"};
  for (const char* go : {"go infinite", "go depth 5", "go ponder wtime 10 btime 10",
                         "go wtime 60000 btime 60000", "go"}) {
    EngineProcess e;
    // All commands are sent together. The "do" is carried out and not refused because a book move
    // is answered without a search, even for "infinite" and "ponder". The three "d" lines show the
    // position before the answer, after it and after the move is played.
    e.send(std::string("setoption name OwnBook value true\nd\n") + go + "\nd\ndo\nd\n");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    EXPECT_EQ(e.finish(), 0);
    std::vector<std::string> fens;
    std::string best;
    for (const std::string& l : e.lines) {
      if (l.rfind("fen: ", 0) == 0) fens.push_back(l);
      if (is_bestmove(l)) best = l;
    }
    ASSERT_EQ(fens.size(), 3u);
    EXPECT_EQ(fens[0], fens[1]) << go;
    EXPECT_NE(fens[1], fens[2]) << go;  // "do" plays the book move
    EXPECT_EQ(e.count_prefix("info"), 0u) << go;
    // A book answer has a fixed length, two moves of four characters around " ponder ". That makes
    // it possible to cut it at offsets 9 and 13.
    ASSERT_EQ(best.size(), std::string("bestmove d2d4 ponder d7d5").size()) << best;
    EXPECT_TRUE(first.count(best.substr(9, 4))) << best;
    EXPECT_EQ(best.substr(13, 8), " ponder ") << best;
  }
}

TEST(Go, BookOffSearches) {
  EngineProcess e;
  e.line("setoption name OwnBook value true");
  // Switching the option on first makes this a test of switching it off, not of the default. A
  // book answer would have no "info" lines and a depth of 0.
  e.line("setoption name OwnBook value false");
  e.line("go depth 2");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(deepest_info(e), 2);
}

// --- Diagnostics ------------------------------------------------------------------------------

// --- Go: every limit, searchmoves, held answers ----------------------------------------------

std::vector<std::string> search_lines(const EngineProcess& e) {
  std::vector<std::string> out;
  for (const std::string& l : e.lines)
    if (l.rfind("info depth ", 0) == 0 && l.find("currmove") == std::string::npos) out.push_back(l);
  return out;
}

// The first move of the line's principal variation.
std::string pv_head(const std::string& line) {
  // When the move is the last word, the second find gives npos. The length is then still far past
  // the end of the line, and substr cuts it there. A line without a variation gives an empty
  // string, which is in no set of allowed moves.
  const size_t at = line.find(" pv ");
  return at == std::string::npos ? "" : line.substr(at + 4, line.find(' ', at + 4) - at - 4);
}

TEST(GoLimits, EveryLimitGivenApplies) {
  struct Case {
    // When several limits are given, the one reached first ends the search, in whatever order they
    // stand: a depth of 4 comes long before 100 seconds or 100 million nodes.
    const char* line;
    int depth;  // the deepest iteration reported
  } cases[] = {
      {"go depth 5 movetime 100000", 5},
      {"go movetime 100000 depth 4", 4},
      {"go nodes 100000000 depth 4", 4},
      {"go depth 5 wtime 600000 btime 600000", 5},
      {"go wtime 600000 btime 600000 movestogo 30 depth 4", 4},
      {"go depth 2 infinite", 2},  // held until "stop", below
      {"go wtime 40 btime 40 depth 2", 2},
      {"go wtime 40 btime 40 depth 9", 3},  // the short clock's depth 3 comes first
      {"go movestogo 20 wtime 40 btime 40", 3},
      {"go depth 4 searchmoves e2e4 d2d4", 4},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line(c.line);
    if (std::string(c.line).find("infinite") != std::string::npos) {
      // The depth is reached quickly, but "infinite" holds the answer back. For this row "stop"
      // has to be sent before an answer can be awaited.
      EXPECT_FALSE(e.read_until(is_bestmove, 300)) << c.line;
      e.line("stop");
    }
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.line;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(deepest_info(e), c.depth) << c.line;
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << c.line;
  }
}

TEST(GoLimits, MovetimeWithADeepDepthEndsByTheTimer) {
  // It used to be read as an empty clock: a depth-3 search of a millisecond.
  for (const char* line : {"go movetime 300 depth 60", "go depth 60 movetime 300"}) {
    EngineProcess e;
    e.line(line);
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << line;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    // More than 3 shows that the move time was really used, and less than 60 that the timer and
    // not the depth ended the search.
    EXPECT_GT(deepest_info(e), 3) << line;
    EXPECT_LT(deepest_info(e), 60) << line;
  }
}

TEST(GoLimits, NodesCountTheWholeSearch) {
  for (uint64_t nodes : {20000u, 300000u}) {
    EngineProcess e;
    e.line("setoption name Standard Info value true");
    e.line("go nodes " + std::to_string(nodes));
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << nodes;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    const std::vector<std::string> lines = search_lines(e);
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(deepest_info(e), 3) << nodes;
    uint64_t last = 0;
    for (const std::string& l : lines) {
      // " nodes " has seven characters, and stoull stops at the blank behind the number. The count
      // runs over the whole search, so it may not fall from one line to the next, and even the
      // last report stays within the budget.
      const uint64_t n = std::stoull(l.substr(l.find(" nodes ") + 7));
      EXPECT_GE(n, last) << l;  // a running total
      EXPECT_LE(n, nodes) << l;
      last = n;
    }
  }
}

TEST(GoLimits, MateEndsOnceAForcedMateIsProven) {
  struct Case {
    // The score is the mate that was found, not the one asked for: "go mate 3" in a position with
    // a mate in one ends with "mate 1". The last row names no move because both c6b6 and c6c7 mate
    // in two.
    const char* fen;
    const char* go;
    const char* score;  // of the last line
    const char* best;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 1", "score mate 1", "a1a8"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 3", "score mate 1", "a1a8"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 2", "score mate 2", nullptr},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line("setoption name Standard Info value true");
    e.line(std::string("position fen ") + c.fen);
    e.line(c.go);
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.go;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    const std::vector<std::string> lines = search_lines(e);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.score), std::string::npos) << lines.back();
    if (c.best) {
      EXPECT_EQ(e.count_prefix(std::string("bestmove ") + c.best), 1u) << join(e.lines);
    }
  }
}

TEST(GoLimits, SearchmovesRestrictsTheRoot) {
  struct Case {
    const char* line;
    std::set<std::string> allowed;
    // Four of the six words in the third row are reported: "zz", "e2e5", "a7a6" and "e2e4q".
    // Naming g1h3 twice is no error. In the other rows a keyword such as "depth" or "nodes" ends
    // the list of moves, so it is not taken for a bad move.
    size_t reported;  // "info string" lines
  } cases[] = {
      {"go depth 6 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, 0},
      {"go searchmoves h2h3 depth 5", {"h2h3"}, 0},
      {"go depth 4 searchmoves g1h3 zz e2e5 a7a6 g1h3 e2e4q", {"g1h3"}, 4},
      {"go searchmoves b1a3 b1c3 nodes 30000", {"b1a3", "b1c3"}, 0},
      {"go movetime 200 searchmoves f2f3", {"f2f3"}, 0},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line(c.line);
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.line;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("info string searchmoves: illegal move "), c.reported) << c.line;
    EXPECT_GT(deepest_info(e), 3) << c.line;
    // The restriction must hold during the search as well as in the answer: the variation of each
    // report has to begin with a listed move.
    for (const std::string& l : search_lines(e))
      EXPECT_EQ(c.allowed.count(pv_head(l)), 1u) << c.line << ": " << l;
    const std::string best = e.lines.back().substr(9, e.lines.back().find(' ', 9) - 9);
    EXPECT_EQ(c.allowed.count(best), 1u) << c.line << ": " << e.lines.back();
  }
  // With no listed move legal, the whole root is searched.
  EngineProcess e;
  e.line("go depth 3 searchmoves e2e5");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("info string searchmoves: illegal move e2e5 skipped"), 1u);
  EXPECT_EQ(deepest_info(e), 3);
}

TEST(GoLimits, InfiniteAnswersOnlyAfterStop) {
  // Searches that run out of work long before "stop": bare kings, mated, stalemated, a depth.
  const char* const cases[][2] = {
      {"position fen 8/8/4k3/8/8/8/8/4K3 w - - 0 1", "go infinite"},
      {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go infinite"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite"},
      {"position startpos", "go infinite depth 3"},
      {"position startpos", "go infinite nodes 5000"},
      {"position startpos", "go infinite movetime 50"},
      {"position startpos", "go infinite wtime 100 btime 100"},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    e.line(c[0]);
    e.line(c[1]);
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok"));
    // The other limits, a depth of 3, 5000 nodes or 50 ms, may end the work but not release the
    // answer, and neither may a position with no legal move. In this time all of them would have
    // answered without the hold.
    EXPECT_FALSE(e.read_until(is_bestmove, 400)) << c[0] << " " << c[1];
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok"));  // still answering while it holds
    e.line("stop");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c[1];
    e.line("go depth 1");  // and the next search runs
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c[1];
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 2u) << c[1];
  }
}

TEST(GoLimits, PonderThatEndsEarlyAnswersAtThePonderhit) {
  for (const char* option : {"false", "true"}) {
    EngineProcess e;
    e.line(std::string("setoption name Ponder value ") + option);
    // A budget of 3000 nodes is used up long before the "ponderhit", so the finished search has to
    // keep its answer until then.
    e.line("go ponder wtime 60000 btime 60000 nodes 3000");
    EXPECT_FALSE(e.read_until(is_bestmove, 400)) << option;
    e.line("ponderhit");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << option;
    // A ponder search with no clock keeps its own limits after the ponderhit.
    e.line("go ponder depth 3");
    EXPECT_FALSE(e.read_until(is_bestmove, 300)) << option;
    e.line("ponderhit");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << option;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(e.count_prefix("bestmove"), 2u) << option;
    EXPECT_EQ(e.count_prefix("info string - time management BUG"), 0u);
  }
}

TEST(GoLimits, FiftyMoveRuleInsideTheSearch) {
  // One ply from the fifty-move draw: a pawn move keeps the won game.
  EngineProcess e;
  // The count stands at 99, so any king or rook move makes it 100 and the game a draw. Moving the
  // pawn sets it back to 0 and keeps the extra rook, which is why both pawn moves are accepted.
  e.line("position fen 8/8/4k3/8/8/8/P7/R3K3 w - - 99 80");
  e.line("go depth 6");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  const std::string& best = e.lines.back();
  EXPECT_TRUE(best.rfind("bestmove a2a3", 0) == 0 || best.rfind("bestmove a2a4", 0) == 0) << best;
}

// The score of the last "info depth" line, a mate as +-100000.
int last_score(const EngineProcess& e) {
  // Later lines replace earlier ones, and the result is 0 if no line carries a score. The offsets
  // 10 and 12 are the lengths of " score cp " and " score mate ". "mate 0" counts as lost, because
  // it is printed when the side to move is already mated.
  int score = 0;
  for (const std::string& l : e.lines) {
    if (l.rfind("info depth ", 0) != 0) continue;
    const size_t cp = l.find(" score cp "), mate = l.find(" score mate ");
    if (cp != std::string::npos) score = std::stoi(l.substr(cp + 10));
    if (mate != std::string::npos) score = std::stoi(l.substr(mate + 12)) > 0 ? 100000 : -100000;
  }
  return score;
}

TEST(GoLimits, MateWinsOverTheFiftyMoveRule) {
  // The move that mates is the hundredth ply without a capture or pawn move, or comes later
  // still: the mate stands, in both searches. A check that does not mate is still a draw.
  const struct {
    const char* fen;
    const char* best;
  } rows[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 99 80", "bestmove d1d8"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 150 80", "bestmove d1d8"},
      {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 99 80", "bestmove d8d1"},
  };
  for (const auto& r : rows)
    for (const char* search : {"Classic", "Strong"}) {
      EngineProcess e;
      e.line(std::string("setoption name Search value ") + search);
      e.line(std::string("position fen ") + r.fen);
      e.line("go depth 6");
      ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.fen << " " << search;
      e.line("quit");
      EXPECT_EQ(e.finish(), 0);
      // The whole line is compared: after a mate there is no reply to ponder on, so nothing may
      // follow the move.
      EXPECT_EQ(e.lines.back(), r.best) << r.fen << " " << search << "\n" << join(e.lines);
      // Standard Info is off here, so a mate is printed as a centipawn score close to 10000. The
      // bound of 9999 admits only a mate found at once or the fixed value that last_score uses for
      // a "mate" score.
      EXPECT_GE(last_score(e), 9999) << r.fen << " " << search;
    }
}

TEST(GoLimits, HalfmoveClocksPastTheFiftyMoveCountAreHeld) {
  // King and queen against king: a draw once fifty moves have passed, lost for Black before.
  const struct {
    // Kept in a byte, 256 would become 0 and 260 would become 4, and both positions would look
    // like the last row, which is not drawn. The "fen:" line must show the number as given.
    const char* clock;
    const char* shown;  // the end of the "fen:" line
    bool drawn;
  } rows[] = {
      {"260 200", " b - - 260", true},
      {"256", " b - - 256", true},
      {"150", " b - - 150", true},
      {"4", " b - - 4", false},
  };
  for (const auto& r : rows)
    for (const char* search : {"Classic", "Strong"}) {
      EngineProcess e;
      e.line(std::string("setoption name Search value ") + search);
      e.line(std::string("position fen 8/8/8/4k3/8/8/8/3QK3 b - - ") + r.clock);
      e.line("d");
      e.line("go depth 6");
      ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.clock << " " << search;
      e.line("quit");
      EXPECT_EQ(e.finish(), 0);
      EXPECT_EQ(e.count_prefix(std::string("fen: 8/8/8/4k3/8/8/8/3QK3") + r.shown), 1u)
          << r.clock << "\n"
          << join(e.lines);
      if (r.drawn) {
        EXPECT_EQ(last_score(e), 0) << r.clock << " " << search;
      } else {
        // A queen down, Black is far behind while the count is low. The row shows that the zeros
        // above come from the count and not from the position itself.
        EXPECT_LT(last_score(e), -500) << r.clock << " " << search;
      }
    }
}

// --- Options: case, Clear Hash, Standard Info -------------------------------------------------

TEST(Options, NamesAndCheckValuesIgnoreCase) {
  EngineProcess e;
  e.send(
      "setoption name hash value 1\nsetoption name MOVE overhead value 7\n"
      "setoption name standard INFO value True\ngo depth 2\n");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("setoption name HASH value 0");
  EXPECT_EQ(e.finish(), 1);
  EXPECT_EQ(e.count_prefix("unknown option"), 0u) << join(e.lines);
  // The "seldepth" field belongs to the standard form, so this line proves that the option took
  // effect and was not merely accepted. The fatal message for HASH likewise proves that the name
  // was recognised.
  EXPECT_EQ(e.count_prefix("info depth 2 seldepth "), 1u) << join(e.lines);
  EXPECT_EQ(e.lines.back(), "hash size was too small 0 vs min 1");
  struct Case {
    const char* line;
    const char* message;
  } fatal[] = {
      {"setoption name move OVERHEAD value 50001", "overhead was too big 50001 vs max 50000"},
      {"setoption name CONTEMPT value 251", "contempt was too big 251 vs max 250"},
  };
  for (const Case& c : fatal) {
    EngineProcess f;
    EXPECT_EQ(run_engine(f, std::string(c.line) + "\nisready\n"), 1) << c.line;
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines.back(), c.message) << c.line;
  }
  // Unknown names keep their message, whatever their case.
  EngineProcess u;
  // The unknown name is repeated as it was typed, not in the case used for comparing.
  EXPECT_EQ(run_engine(u, "setoption name HASHES value 5\nisready\n"), 0);
  EXPECT_EQ(u.replies(), (std::vector<std::string>{"unknown option 'HASHES'", "readyok"}));
}

TEST(Options, ClearHashEmptiesTheTableAndWaitsForTheSearch) {
  for (const char* clear : {"setoption name Clear Hash", "setoption name clear hash",
                            "setoption name Clear Hash value x"}) {
    EngineProcess e;
    e.line("setoption name Hash value 1");
    e.line("go depth 4");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    // The table is measured before and after clearing. The first figure must not be zero,
    // otherwise a command that did nothing would pass. A value after the button's name is ignored,
    // and the table is still cleared.
    e.send(std::string("tt status\n") + clear + "\ntt status\n");
    EXPECT_EQ(e.finish(), 0);
    std::vector<std::string> entries;
    for (const std::string& l : e.lines)
      if (l.rfind("entries = ", 0) == 0) entries.push_back(l);
    ASSERT_EQ(entries.size(), 2u) << clear;
    EXPECT_NE(entries[0].rfind("entries = 0/", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], "entries = 0/65536 (0%)") << clear;
  }
  // Emptying the table under a running search would take away entries it is using, so the command
  // is refused and the search goes on until "stop".
  EngineProcess e;
  e.line("go infinite");
  e.line("setoption name Clear Hash");
  ASSERT_TRUE(e.read_line("info string setoption ignored: search running"));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

bool standard_line(const std::string& l) {
  // The whole line must match, fields and order included. The variation may be missing, as there
  // is none when the side to move has no legal move. A promotion letter is allowed after a move.
  static const std::regex form(
      "info depth [0-9]+ seldepth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+) nodes [0-9]+ nps "
      "[0-9]+ hashfull [0-9]+ time [0-9]+( pv [a-h][1-8][a-h][1-8][qrbn]?( [a-h][1-8][a-h][1-8]"
      "[qrbn]?)*)?");
  return std::regex_match(l, form);
}

TEST(Options, StandardInfoLines) {
  struct Case {
    // The score is seen from the side to move: -1 when it will be mated in one, 0 when it is mated
    // already. Stalemate is a score of 0 centipawns. In both positions without a move the answer
    // is "0000", where the other output form says "none".
    const char* fen;
    const char* go;
    const char* last_score;  // nullptr: a centipawn score
    const char* bestmove;    // nullptr: any
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go depth 6", nullptr, nullptr},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 4", "score mate 1", "bestmove a1a8"},
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4", "score mate -1", "bestmove a8b8"},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go depth 3", "score mate 0", "bestmove 0000"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "score cp 0", "bestmove 0000"},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.line("setoption name Standard Info value true");
    e.line(std::string("position fen ") + c.fen);
    e.line(c.go);
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c.fen;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    const std::vector<std::string> lines = search_lines(e);
    ASSERT_FALSE(lines.empty());
    uint64_t last = 0;
    for (const std::string& l : lines) {
      EXPECT_TRUE(standard_line(l)) << l;
      const uint64_t n = std::stoull(l.substr(l.find(" nodes ") + 7));
      EXPECT_GE(n, last) << l;
      last = n;
    }
    const std::string score = c.last_score ? c.last_score : "score cp ";
    EXPECT_NE(lines.back().find(score), std::string::npos) << lines.back();
    if (c.bestmove) {
      EXPECT_EQ(e.lines.back().rfind(c.bestmove, 0), 0u) << e.lines.back();
    }
  }
}

// With Standard Info, a mate score reads "score mate N" whichever search found it and wherever
// it came from (the capture search, the table, a helper, a MultiPV line): no centipawn score in
// the mate range, N of the mating side's sign, and the shortest mate once the search sees it.
// (A search that prunes may miss the longest defence: N is the mate of the line it found.)
TEST(Options, StandardInfoMateScoresEverywhere) {
  const char* const KQK = "2k5/8/8/2K5/8/8/8/7Q w - - 0 1";
  const char* const MATED = "8/8/8/8/8/5k2/8/4K2q w - - 0 1";
  const char* const BISHOP = "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1";
  // The options are written as "Name=value" pairs with commas between them; an empty text sets
  // none beyond Standard Info.
  struct Case {
    const char* options;
    const char* fen;
    const char* go;
    int shortest;      // the shortest mate, in moves (negative: the side to move is mated)
    const char* last;  // the last line's score, or nullptr for any "score mate"
  } cases[] = {
      {"", KQK, "go depth 14", 3, "score mate 3 "},
      {"", MATED, "go depth 14", -7, nullptr},
      {"", BISHOP, "go depth 6", 3, "score mate 3 "},  // from the capture search at depth 1
      {"MultiPV=3", BISHOP, "go depth 5", 3, "score mate 3 "},
      {"Threads=4", KQK, "go depth 12", 3, nullptr},
      {"Search=Strong", BISHOP, "go mate 3", 3, "score mate 3 "},
      {"Search=Strong", KQK, "go depth 18", 3, nullptr},
      {"Search=Strong", MATED, "go depth 20", -7, nullptr},
      {"Search=Strong,Threads=4", KQK, "go depth 18", 3, nullptr},
      {"Search=Strong,MultiPV=2", BISHOP, "go depth 6", 3, "score mate 3 "},
  };
  static const std::regex score(" score (cp|mate) (-?[0-9]+) ");
  for (const Case& c : cases) {
    EngineProcess e;
    e.line("setoption name Standard Info value true");
    std::string options = c.options;
    for (size_t at = 0; at < options.size();) {
      // Without another comma, find gives npos, and the minimum turns that into the end of the
      // text. The step to end + 1 then ends the loop.
      const size_t end = std::min(options.find(',', at), options.size());
      const std::string option = options.substr(at, end - at);
      const size_t eq = option.find('=');
      e.line("setoption name " + option.substr(0, eq) + " value " + option.substr(eq + 1));
      at = end + 1;
    }
    e.line(std::string("position fen ") + c.fen);
    e.line(c.go);
    ASSERT_TRUE(e.read_until(is_bestmove, 60000)) << c.fen;
    e.line("quit");
    EXPECT_EQ(e.finish(), 0);
    std::string last;
    for (const std::string& l : e.lines) {
      std::smatch m;
      if (l.rfind("info depth ", 0) != 0 || !std::regex_search(l, m, score)) continue;
      const int value = std::stoi(m[2]);
      if (m[1] == "cp") {
        EXPECT_LT(std::abs(value), 9000) << c.options << " " << c.fen << ": " << l;
      } else {
        // The product is positive only when both numbers have the same sign, so this catches a
        // mate credited to the wrong side, and also a "mate 0". The length of the mate is checked
        // on the last line alone.
        EXPECT_GT(value * c.shortest, 0) << c.options << " " << c.fen << ": " << l;
      }
      // With several lines per depth, only the first holds the best move's score. The others are
      // checked for sign and range like the rest but must not replace the last score.
      if (l.find(" multipv ") == std::string::npos || l.find(" multipv 1 ") != std::string::npos)
        last = l;
    }
    EXPECT_NE(last.find(c.last ? c.last : " score mate "), std::string::npos)
        << c.options << " " << c.fen << ": " << last;
  }
}

TEST(Options, StandardInfoOffKeepsTheLines) {
  EngineProcess e;
  e.line("position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  e.line("setoption name Standard Info value true");
  e.line("setoption name Standard Info value false");
  e.line("go depth 2");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  // The engine's own form prints a checkmated side as -10000 centipawns with "none" for the moves.
  // The nodes stay at 1 because there is nothing to search at either depth. Switching the option
  // on and off again has to bring back exactly this form.
  const std::vector<std::string> expected = {
      "info depth 1 score cp -10000 nodes 1 nps 1000 pv none",
      "info depth 2 score cp -10000 nodes 1 nps 1000 pv none", "bestmove none"};
  EXPECT_EQ(e.replies(), expected);
}

TEST(Diagnostics, DoPlaysTheLastSearchOnce) {
  EngineProcess e;
  e.line("go depth 3");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // From the initial position no move is a promotion, so four characters hold the whole move.
  const std::string best = e.lines.back().substr(9, 4);
  e.send("do\nd\ndo\nd\n");
  EXPECT_EQ(e.finish(), 0);
  std::vector<std::string> fens;
  for (const std::string& l : e.lines)
    if (l.rfind("fen: ", 0) == 0) fens.push_back(l);
  ASSERT_EQ(fens.size(), 2u);
  // The second "do" had no new search to take a move from and left the board alone; playing the
  // same move again would have been impossible anyway.
  EXPECT_EQ(fens[0], fens[1]);
  const std::string expected = position_after("position startpos moves " + best + "\n");
  EXPECT_NE(expected.find(fens[0] + "\n"), std::string::npos) << expected;
}

TEST(Diagnostics, DoRefusesIllegalMoveTexts) {
  const std::string before = position_after("position startpos moves e2e4 e7e5\n");
  // White is to move, so "e7e5" is a move of the wrong side, and "e1g1" is castling with pieces in
  // the way. The report must be the only reply. A second engine then confirms that the board did
  // not change.
  for (const char* bad : {"e2e5", "a3a4", "e7e8x", "e1g1", "h1h1", "e7e5", "b1b3"}) {
    EngineProcess e;
    const std::string cmd = std::string("position startpos moves e2e4 e7e5\ndo ") + bad + "\n";
    EXPECT_EQ(run_engine(e, cmd), 0);
    EXPECT_EQ(e.replies(),
              std::vector<std::string>{std::string("info string illegal move: ") + bad});
    EXPECT_EQ(position_after(cmd), before) << bad;
  }
  // Only the first word after "do" is read. What follows it is ignored and not treated as an
  // error.
  EXPECT_EQ(position_after("position startpos moves e2e4 e7e5\ndo g1f3 junk\n"),
            position_after("position startpos moves e2e4 e7e5 g1f3\n"));
}

// "do" without a move is refused under every search, so that "stop" is always read; once the
// answer is out it plays that search's move.
TEST(Diagnostics, DoWithoutMoveIsRefusedUnderASearchAndPlaysItsMoveAfter) {
  for (const char* go :
       {"go depth 40", "go movetime 300", "go wtime 5000 btime 5000", "go infinite"}) {
    EngineProcess e;
    e.line(go);
    e.line("do");
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << go;
    // The refusal comes before "readyok", so the command loop did not wait for the search to end.
    // If it had waited, an infinite search could not have been stopped any more.
    EXPECT_EQ(e.count_prefix("info string do ignored: search running"), 1u) << go << join(e.lines);
    e.line("stop");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << go;
    e.send("do\nd\n");
    EXPECT_EQ(e.finish(), 0);
    ASSERT_EQ(e.count_prefix("bestmove"), 1u) << go;
    std::string best;
    for (const std::string& l : e.lines)
      if (is_bestmove(l)) best = l.substr(9, 4);
    const std::string expected = position_after("position startpos moves " + best + "\n");
    std::string fen;
    for (const std::string& l : e.lines)
      if (l.rfind("fen: ", 0) == 0) fen = l;
    EXPECT_NE(expected.find(fen + "\n"), std::string::npos) << go << "\n" << expected << fen;
    // Still only the one refusal from before: the second "do", sent after the answer, was carried
    // out.
    EXPECT_EQ(e.count_prefix("info string"), 1u) << go;
  }
}

TEST(Diagnostics, DoWithoutMoveDuringSearchDoesNotWait) {
  EngineProcess e;
  e.line("setoption name Ponder value true");
  e.line("go ponder wtime 5000 btime 5000");
  e.line("do");
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("go infinite");
  e.line("do");
  e.line("isready");
  ASSERT_TRUE(e.read_line("readyok"));
  EXPECT_EQ(e.count_prefix("info string do ignored"), 2u);
  e.line("stop");
  // Sent without waiting for the answer, this "do" comes after "stop" and so is no longer refused.
  // The count of two refusals above was taken before it.
  e.line("do");  // waits for the stopped search, then plays its move
  e.line("d");
  ASSERT_TRUE(e.read_prefix("fen: "));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 2u);
  // The board shown is not the initial one, so the move of the stopped search was played.
  EXPECT_EQ(e.count_prefix("fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"), 0u);
}

TEST(Diagnostics, Perft) {
  struct Case {
    // Without a number the depth is 1, with 20 moves. In "1x" the leading digit is used and the
    // rest dropped, while a text that does not begin with a digit is fatal.
    const char* line;
    const char* total;
  } cases[] = {{"perft", "total = 20"}, {"perft 3", "total = 8902"}, {"perft 1x", "total = 20"}};
  for (const Case& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, std::string(c.line) + "\n"), 0);
    EXPECT_EQ(e.count_prefix(c.total), 1u) << c.line;
  }
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "perft x\nisready\n"), 1);
  EXPECT_EQ(e.lines.back(), "'x' was not a digit");
}

TEST(Diagnostics, PerftLinesStayWholeUnderASearch) {
  EngineProcess e;
  // The engine has one thread here, so the count runs beside the search and both print at the same
  // time. The "stop" is read only once the count is complete.
  e.send("go infinite\nperft 3\nstop\n");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  size_t moves = 0;
  for (const std::string& l : e.replies()) {
    if (l.rfind("info depth ", 0) == 0 || is_bestmove(l) || l.rfind("total = 8902", 0) == 0)
      continue;
    // Every other line is one root move and its count, nothing of a search line inside.
    const bool whole = l.size() >= 8 && l.find("info") == std::string::npos && l.find(" = ") == 4 &&
                       l.find_first_not_of("0123456789", 7) == std::string::npos;
    EXPECT_TRUE(whole) << l;
    moves++;
  }
  EXPECT_EQ(moves, 20u);
}

// A reply without its clock reading (perft's total shows one only when time has passed).
std::string masked(const std::string& l) {
  static const std::regex clock(R"( \(time = [0-9.]+s mps = [0-9]+\))");
  return std::regex_replace(l, clock, "");
}

TEST(Diagnostics, RepliesStayWholeUnderASearch) {
  std::string commands;
  // Five rounds of four different printouts give long stretches of output in which a search line
  // could land in the wrong place.
  for (int i = 0; i < 5; i++) commands += "perft 4\ntest e\neval\nd\n";
  // An idle engine runs the same commands first. Its replies are the standard that the replies
  // under a search are compared with, line by line and in order.
  EngineProcess quiet;
  EXPECT_EQ(run_engine(quiet, commands), 0);
  std::vector<std::string> expected;
  for (const std::string& l : quiet.replies()) expected.push_back(masked(l));
  ASSERT_GT(expected.size(), 400u);

  EngineProcess e;
  e.send("go infinite\n" + commands + "stop\n");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  static const std::regex search_line(
      R"(info depth \d+ (score cp -?\d+ nodes \d+ nps \d+ pv( [a-h][1-8][a-h][1-8][qrbnp]?)+ ?)"
      R"(|currmove [a-h][1-8][a-h][1-8][qrbnp]? currmovenumber \d+))");
  static const std::regex bestmove_line(R"(bestmove [a-h][1-8][a-h][1-8]( ponder \S+)?)");
  std::vector<std::string> others;
  size_t search_lines = 0;
  for (const std::string& l : e.replies()) {
    if (l.rfind("info depth ", 0) == 0) {
      // Search lines are sorted out by their beginning, then matched in full, so one that was cut
      // or had a reply mixed in fails here. The pattern has two forms, a score with its variation
      // and a root move being tried.
      EXPECT_TRUE(std::regex_match(l, search_line)) << l;
      search_lines++;
    } else if (is_bestmove(l)) {
      EXPECT_TRUE(std::regex_match(l, bestmove_line)) << l;
    } else {
      // Nothing of a search line inside a reply, and the replies as an idle engine gives them.
      EXPECT_EQ(l.find("info"), std::string::npos) << l;
      EXPECT_EQ(l.find("bestmove"), std::string::npos) << l;
      others.push_back(masked(l));
    }
  }
  // Shows that the search did print during the test; otherwise there would have been nothing to
  // mix with the replies.
  EXPECT_GT(search_lines, 0u);
  EXPECT_EQ(others, expected);
}

// The table printouts are flushed like every reply: a GUI on a pipe sees them at once.
TEST(Diagnostics, TablePrintoutsReachThePipeAtOnce) {
  // The engine is kept running during the three waits. Text left in its output buffer until the
  // exit would not arrive in time, while a test that read everything at the end would not notice.
  EngineProcess e;
  e.line("setoption name Hash value 1");
  e.line("tt status");
  EXPECT_TRUE(e.read_prefix("average age = ", WAIT_MS));
  e.line("tt row");
  EXPECT_TRUE(e.read_prefix("[ ", WAIT_MS));
  e.line("tt print 3");
  EXPECT_TRUE(e.read_prefix("[     | i:      2 |", WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

TEST(Diagnostics, QuietWordsAndTableKey) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "test\ntest x\ntt nothing\ntt clearXYZ\ntt clean\ntt\nd\ninfo\n"), 0);
  const std::vector<std::string> r = e.replies();
  ASSERT_FALSE(r.empty());
  // The key line is already the first reply, so the words sent ahead of the command that prints it
  // leave no output. "ttkey = " has eight characters, and the key behind it must be the one that
  // "d" shows for the same position.
  ASSERT_EQ(r[0].rfind("ttkey = ", 0), 0u) << join(r);
  const std::string key = r[0].substr(8);
  EXPECT_EQ(e.count_prefix("hash: " + key), 1u) << join(r);
  EXPECT_EQ(r.back().rfind("info nodes ", 0), 0u);
}

TEST(Diagnostics, NewGameAndClearEmptyTheTable) {
  // All three commands have to leave the table empty but keep its size of 65536 entries.
  for (const char* clear : {"ucinewgame", "tt clear", "tt clearall"}) {
    EngineProcess e;
    e.line("setoption name Hash value 1");
    e.line("go depth 4");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    e.send(std::string("tt status\n") + clear + "\ntt status\n");
    EXPECT_EQ(e.finish(), 0);
    std::vector<std::string> entries;
    for (const std::string& l : e.lines)
      if (l.rfind("entries = ", 0) == 0) entries.push_back(l);
    ASSERT_EQ(entries.size(), 2u) << clear;
    // The search must have stored something first, or the zero afterwards would prove nothing.
    EXPECT_NE(entries[0].rfind("entries = 0/", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], "entries = 0/65536 (0%)") << clear;
  }
}

TEST(Diagnostics, TableRowEvalAndMoveOrder) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "tt row\ntt row 5\ntt status\neval\nmoveorder\n"), 0);
  EXPECT_EQ(e.count_prefix("*"), 4u);
  // No Hash option is sent, so this is the default table: 128 MiB at 16 bytes an entry is 8388608.
  // Nothing was searched, so no entry is used, and the evaluation of the symmetrical initial
  // position is 0.
  EXPECT_EQ(e.count_prefix("entries = 0/8388608"), 1u);
  EXPECT_EQ(e.count_prefix("static cp eval white = 0"), 1u);
  EXPECT_EQ(e.count_prefix("d2d4 p [value = "), 1u);
}

}  // namespace
