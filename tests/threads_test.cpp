// The Threads option: threaded perft, the helper threads of a search, and the engine driven with
// several threads. These are the tests the ThreadSanitizer build runs (names begin "Threads").
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/clock.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "engine_process.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search/classic/threadstate.h"
#include "search/core/searcher.h"
#include "search/core/transpositions.h"
#include "search/search.h"
#include "search/strong/threadstate.h"
#include "threads/pool.h"

namespace {

constexpr int WAIT_MS = 20000;  // generous: the sanitizer builds are slow

Board read(const char* fen) { return parsing_from_fen_text(fen); }

bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  return out;
}

// Every test leaves the engine with one thread, a small empty table and no stop request.
class ThreadsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(transpositions_resize(1));
    async_is_stop_command_given.store(false);
  }
  void TearDown() override {
    search_async_stop_and_wait();
    EXPECT_TRUE(search_set_threads(1));
    async_is_stop_command_given.store(false);
  }
};

using ThreadsPerft = ThreadsLibrary;
using ThreadsSearch = ThreadsLibrary;

// ---- perft ----

TEST_F(ThreadsPerft, CountsAreTheSameForEveryThreadCount) {
  const struct {
    const char* fen;
    int depth;
    int64_t nodes;
  } rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
      {"1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1", 4, 143159},
      {"8/8/8/2k5/2pP4/4K3/8/8 b - d3", 3, 333},  // few root moves, fewer than threads
      {"k7/8/8/8/8/8/1q6/K7 w - - 0 1", 3, 24},   // a single root move
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0},   // no root move at all
  };
  for (int threads : {1, 2, 3, 8}) {
    ASSERT_TRUE(search_set_threads(threads));
    ASSERT_EQ(pool_helpers(), threads - 1);
    for (const auto& r : rows) {
      const Board b = read(r.fen);
      EXPECT_EQ(perft(&b, r.depth, false), r.nodes) << r.fen << " threads " << threads;
    }
  }
}

TEST_F(ThreadsPerft, ReportListsTheMovesInOrderWithTheSameCounts) {
  const Board b = read("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  std::vector<std::string> one;
  for (int threads : {1, 4, 7}) {
    ASSERT_TRUE(search_set_threads(threads));
    testing::internal::CaptureStdout();
    EXPECT_EQ(perft(&b, 4, true), 4085603);
    std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 49u);
    // The last line carries the time; its count is the same.
    EXPECT_EQ(lines.back().rfind("total = 4085603", 0), 0u) << lines.back();
    lines.pop_back();
    if (threads == 1)
      one = lines;
    else
      EXPECT_EQ(lines, one) << threads;
  }
}

// ---- the search ----

const char* const MIDDLEGAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

TEST_F(ThreadsSearch, DepthLimitedSearchEndsWithEveryHelperStopped) {
  const Board b = read(MIDDLEGAME);
  for (int threads : {2, 4}) {
    ASSERT_TRUE(search_set_threads(threads));
    ASSERT_EQ(search_thread_count(), threads);
    testing::internal::CaptureStdout();
    const Move got = search_run(SearchType::classic, &b, 6, true);
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(parsing_is_valid_move(&b, got));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
    for (size_t i = 0; i + 1 < lines.size(); i++) EXPECT_EQ(lines[i].rfind("info ", 0), 0u);
    EXPECT_FALSE(async_is_currently_searching.load());
    EXPECT_FALSE(async_is_stop_command_given.load());
    // The helpers have returned: their counts no longer move.
    const uint64_t helpers = search_helper_nodes();
    EXPECT_GT(helpers, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(search_helper_nodes(), helpers);
  }
}

TEST_F(ThreadsSearch, NodeBudgetCountsEveryThread) {
  const Board b = read(MIDDLEGAME);
  for (int threads : {2, 4}) {
    ASSERT_TRUE(search_set_threads(threads));
    for (uint64_t budget : {uint64_t{300000}, uint64_t{1000000}}) {
      SearchLimits limits;
      limits.nodes = budget;
      search_limits_set(limits);
      const Move got = search_run(SearchType::classic, &b, 128, false);
      EXPECT_TRUE(parsing_is_valid_move(&b, got));
      // Every thread's nodes of the search: the main one's iterations and the helpers'.
      const uint64_t total = search_state.nodes_before + search_helper_nodes();
      EXPECT_GE(total, budget) << threads;
      EXPECT_LE(total, budget + budget / 100) << threads << " threads, budget " << budget;
      EXPECT_FALSE(async_is_stop_command_given.load());
    }
  }
}

TEST_F(ThreadsSearch, StopEndsEveryThreadAndTheHandleHoldsALegalMove) {
  const Board b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_TRUE(search_set_threads(4));
  SearchHandle running = search_async_depth(&b, 128, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Reports count the helpers' nodes too. Looked at again for a while: on a loaded machine the
  // helpers may not have searched a node yet. The main count is read after the report, so it is
  // never smaller than the main count inside it.
  bool helpers_counted = false;
  for (int i = 0; i < 200 && !helpers_counted; i++) {
    const uint64_t reported = search_reported_nodes();
    helpers_counted = reported > search_state.node_count.load();
    if (!helpers_counted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(helpers_counted);
  search_async_stop();
  const Move got = running.get();
  EXPECT_TRUE(parsing_is_valid_move(&b, got));
  search_async_stop_and_wait();
  const uint64_t helpers = search_helper_nodes();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(search_helper_nodes(), helpers);
}

int threads_of_this_process() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) n++;
  return n;
}

// Both searches read the limiter's deadline themselves, on one thread or several: a timed search
// ends soon after it, not before, and no thread is made for it.
TEST_F(ThreadsSearch, TheDeadlineEndsBothSearches) {
  const Board b = read(MIDDLEGAME);
  constexpr int64_t MS = 150;
  for (SearchType type : {SearchType::classic, SearchType::strong})
    for (int threads : {1, 3}) {
      configured_search_type = type;
      ASSERT_TRUE(search_set_threads(threads));
      search_async_depth(&b, 1, false).get();  // the pool's threads are up
      const int before = threads_of_this_process();
      LimiterPlan plan;
      const int64_t begin = clock_now_ms();
      plan.stop_at(begin + MS);
      search_limiter.begin(plan);
      SearchHandle h = search_async_depth(&b, 128, false);
      const Move got = h.get();
      const int64_t took = clock_now_ms() - begin;
      EXPECT_TRUE(parsing_is_valid_move(&b, got));
      EXPECT_GE(took, MS) << threads;
      EXPECT_LT(took, MS + 2000) << threads;
      EXPECT_EQ(threads_of_this_process(), before);
      search_async_stop_and_wait();
      // The search's end leaves no deadline for a search started without one.
      EXPECT_FALSE(search_limiter.deadline_passed());
      EXPECT_EQ(search_limiter.deadline(), INT64_MAX);
    }
  configured_search_type = SearchType::classic;
}

// A held answer waits for its release, or for the limiter's answer deadline.
TEST_F(ThreadsSearch, AHeldAnswerIsReleasedAtItsDeadline) {
  const Board b = read(MIDDLEGAME);
  constexpr int64_t MS = 200;
  SearchLimits limits;
  limits.hold_answer = true;
  search_limits_set(limits);
  LimiterPlan plan;
  const int64_t begin = clock_now_ms();
  plan.answer_deadline = begin + MS;
  search_limiter.begin(plan);
  const Move got = search_async_depth(&b, 3, false).get();
  const int64_t took = clock_now_ms() - begin;
  EXPECT_TRUE(parsing_is_valid_move(&b, got));
  EXPECT_GE(took, MS);
  EXPECT_LT(took, MS + 2000);
}

TEST_F(ThreadsSearch, ThreadCountChangesBetweenSearches) {
  const Board b = read(MIDDLEGAME);
  for (int threads : {3, 1, 5, 2, 1}) {
    ASSERT_TRUE(search_set_threads(threads));
    EXPECT_EQ(search_thread_count(), threads);
    EXPECT_EQ(pool_helpers(), threads - 1);
    EXPECT_TRUE(parsing_is_valid_move(&b, search_async_depth(&b, 5, false).get()));
  }
}

TEST_F(ThreadsSearch, EachSearchKeepsAStateForEveryThread) {
  // The Classic and the Strong search's own per-thread states follow the thread count: a
  // helper's is its own, kept while the count holds and empty when the count changes.
  ASSERT_TRUE(search_set_threads(3));
  EXPECT_EQ(&classic_threads[0], &classic_threads.main());
  EXPECT_EQ(&strong_threads[0], &strong_threads.main());
  classic_threads[2].movepick_killer1[5] = 77;
  strong_threads[2].history.butterfly[WHITE][1][2] = 9;
  EXPECT_EQ(classic_threads[1].movepick_killer1[5], 0);
  EXPECT_EQ(strong_threads[1].history.butterfly[WHITE][1][2], 0);
  ASSERT_TRUE(search_set_threads(3));
  EXPECT_EQ(classic_threads[2].movepick_killer1[5], 77);
  EXPECT_EQ(strong_threads[2].history.butterfly[WHITE][1][2], 9);
  ASSERT_TRUE(search_set_threads(2));
  ASSERT_TRUE(search_set_threads(3));
  EXPECT_EQ(classic_threads[2].movepick_killer1[5], 0);
  EXPECT_EQ(strong_threads[2].history.butterfly[WHITE][1][2], 0);
  ASSERT_TRUE(search_set_threads(1));
}

TEST_F(ThreadsSearch, OneThreadCountsExactlyAsBefore) {
  // The helpers may change the table; a single thread again gives the same nodes each time.
  const Board b = read(MIDDLEGAME);
  uint64_t first = 0;
  for (int threads : {1, 4, 1}) {
    ASSERT_TRUE(search_set_threads(threads));
    transpositions_clear();
    search_forget();
    search_run(SearchType::classic, &b, 6, false);
    if (threads != 1) continue;
    if (first == 0)
      first = search_state.node_count.load();
    else
      EXPECT_EQ(search_state.node_count.load(), first);
  }
}

TEST_F(ThreadsSearch, TableEntriesWrittenByManyThreadsAreNeverMixed) {
  // Each thread stores keys whose data is a function of the key; every hit must match it.
  constexpr int THREADS = 4, ROUNDS = 20000;
  std::atomic<int> mixed{0};
  auto work = [&](int t) {
    for (int i = 0; i < ROUNDS; i++) {
      const uint64_t key = (static_cast<uint64_t>(i % 64) << 16) | 1;  // a few shared slots
      const uint16_t move = static_cast<uint16_t>(key * 7 + t);
      transpositions_put(key, static_cast<uint8_t>(move), static_cast<int16_t>(move), move, exact);
      if (const std::optional<TranspositionEntry> e = transpositions_lookup(key))
        if (e->score != static_cast<int16_t>(e->move) || e->depth != static_cast<uint8_t>(e->move))
          mixed++;
      if (i % 5000 == 0 && t == 0) transpositions_clean();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) threads.emplace_back(work, t);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mixed.load(), 0);
}

// ---- the engine with several threads ----

// One search under each limit with four threads: exactly one "bestmove", after every "info"
// line of that search. A limit is one row; "stop" and "ponderhit" say when they are sent.
TEST(ThreadsEngine, EveryLimitEndsAllThreadsWithOneBestmove) {
  const struct {
    const char* go;
    const char* then;  // sent 200 ms after the go, or nullptr
  } rows[] = {
      {"go depth 7", nullptr},
      {"go movetime 300", nullptr},
      {"go wtime 1500 btime 1500", nullptr},
      {"go wtime 100000 btime 100000 winc 1000 binc 1000", "stop"},
      {"go infinite", "stop"},
      {"go ponder wtime 1500 btime 1500", "ponderhit"},
      {"go", nullptr},  // the default move time
      {"go nodes 200000", nullptr},
      {"go infinite nodes 200000", "stop"},
  };
  for (const auto& r : rows) {
    EngineProcess e;
    e.line("setoption name Threads value 4");
    e.line("setoption name Ponder value true");
    e.line("position startpos moves e2e4 e7e5");
    e.line(r.go);
    if (r.then) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      e.line(r.then);
    }
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.go;
    // Nothing more from that search: a late helper would print or a second answer come.
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << r.go;
    e.drain(300);
    e.line("quit");
    EXPECT_EQ(e.finish(WAIT_MS), 0) << r.go;
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << r.go;
    const std::vector<std::string> replies = e.replies();
    size_t best = 0;
    while (best < replies.size() && !is_bestmove(replies[best])) best++;
    ASSERT_LT(best, replies.size());
    ASSERT_EQ(replies[best + 1], "readyok") << r.go;
    EXPECT_EQ(best + 2, replies.size()) << r.go;
    for (size_t i = 0; i < best; i++) EXPECT_EQ(replies[i].rfind("info ", 0), 0u) << replies[i];
  }
}

// The Strong search with four threads under each limit: one "bestmove", after every "info" line
// of that search, a legal move; a node budget counts every thread's nodes.
TEST(ThreadsStrong, EveryLimitEndsAllThreadsWithOneBestmove) {
  const struct {
    const char* go;
    const char* then;  // sent 200 ms after the go, or nullptr
    long long nodes;   // the budget every report keeps within, 0 for none
  } rows[] = {
      {"go depth 8", nullptr, 0},
      {"go movetime 300", nullptr, 0},
      {"go infinite", "stop", 0},
      {"go nodes 100000", nullptr, 100000},
      {"go infinite nodes 100000", "stop", 100000},
      {"go ponder wtime 1500 btime 1500", "ponderhit", 0},
      {"go wtime 1500 btime 1500 winc 50 binc 50", nullptr, 0},
      {"go depth 6 searchmoves a2a3 h2h3", nullptr, 0},
  };
  for (const auto& r : rows) {
    EngineProcess e;
    e.line("setoption name Threads value 4");
    e.line("setoption name Search value Strong");
    e.line("setoption name Ponder value true");
    e.line("position startpos moves e2e4 e7e5");
    e.line(r.go);
    if (r.then) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      e.line(r.then);
    }
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.go;
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << r.go;
    e.drain(300);
    e.line("quit");
    EXPECT_EQ(e.finish(WAIT_MS), 0) << r.go;
    EXPECT_EQ(e.count_prefix("bestmove"), 1u) << r.go;
    const std::vector<std::string> replies = e.replies();
    size_t best = 0;
    while (best < replies.size() && !is_bestmove(replies[best])) best++;
    ASSERT_LT(best, replies.size());
    ASSERT_EQ(replies[best + 1], "readyok") << r.go;
    EXPECT_EQ(best + 2, replies.size()) << r.go;
    for (size_t i = 0; i < best; i++) {
      EXPECT_EQ(replies[i].rfind("info ", 0), 0u) << replies[i];
      const size_t at = replies[i].find(" nodes ");
      if (r.nodes && at != std::string::npos) {
        EXPECT_LE(std::stoll(replies[i].substr(at + 7)), r.nodes) << replies[i];
      }
    }
    Board board =
        parsing_from_fen_text("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    const std::string word = replies[best].substr(9, replies[best].find(' ', 9) - 9);
    const Move move = parsing_move_from_uci(word.c_str());
    EXPECT_TRUE(move != MOVE_NONE && parsing_is_valid_move(&board, move)) << replies[best];
    if (std::string(r.go).find("searchmoves") != std::string::npos) {
      EXPECT_TRUE(word == "a2a3" || word == "h2h3") << replies[best];
    }
  }
}

TEST(ThreadsEngine, ChangingThreadsDuringASearchIsRefused) {
  EngineProcess e;
  e.line("setoption name Threads value 3");
  e.line("go infinite");
  e.line("setoption name Threads value 2");
  e.line("info");
  ASSERT_TRUE(e.read_line("info string setoption ignored: search running", WAIT_MS));
  ASSERT_TRUE(e.read_prefix("info nodes ", WAIT_MS));
  e.line("stop");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  // Between searches the change is taken, and searches go on with the new count.
  for (const char* threads : {"2", "1", "6"}) {
    e.line(std::string("setoption name Threads value ") + threads);
    e.line("go depth 6");
    ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << threads;
  }
  e.line("quit");
  EXPECT_EQ(e.finish(WAIT_MS), 0);
  EXPECT_EQ(e.count_prefix("bestmove"), 4u);
}

TEST(ThreadsEngine, QuitOrEndOfInputDuringAThreadedSearch) {
  for (const char* end : {"quit\n", ""}) {
    EngineProcess e;
    e.send(std::string("setoption name Threads value 4\ngo infinite\n") + end);
    EXPECT_EQ(e.finish(WAIT_MS), 0);
  }
  EngineProcess e;
  e.send("setoption name Threads value 4\ngo wtime 100000 btime 100000\nquit\nisready\n");
  EXPECT_EQ(e.finish(WAIT_MS), 0);
  EXPECT_EQ(e.count_prefix("readyok"), 0u);
}

// The diagnostics that share work among the helper threads wait for an idle engine: under a
// search they are refused, and the command loop goes on reading "stop".
TEST(ThreadsEngine, PoolDiagnosticsAreRefusedUnderASearch) {
  const struct {
    const char* line;
    const char* refusal;
  } rows[] = {
      {"perft 3", "info string perft ignored: search running"},
      {"perft", "info string perft ignored: search running"},
      {"test p", "info string test ignored: search running"},
  };
  for (const char* threads : {"2", "4"})
    for (const char* go : {"go infinite", "go depth 60", "go wtime 100000 btime 100000"})
      for (const auto& r : rows) {
        EngineProcess e;
        e.line(std::string("setoption name Threads value ") + threads);
        e.line(go);
        e.line(r.line);
        e.line("isready");
        ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << threads << " " << go << " " << r.line;
        e.line("stop");
        ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << r.line;
        // Between searches it runs, with the pool.
        e.line("perft 3");
        ASSERT_TRUE(e.read_prefix("total = 8902", WAIT_MS)) << r.line;
        e.line("quit");
        EXPECT_EQ(e.finish(WAIT_MS), 0);
        EXPECT_EQ(e.count_prefix(r.refusal), 1u) << r.line;
        EXPECT_EQ(e.count_prefix("total = "), 1u) << r.line;
        EXPECT_EQ(e.count_prefix("bestmove"), 1u) << r.line;
      }
}

// A sanitizer's report ends the engine with a status of its own, apart from a fatal check's 1.
class SanitizerReportStatus {
 public:
  SanitizerReportStatus() {
    const char* old = getenv("ASAN_OPTIONS");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("ASAN_OPTIONS", (saved_ + (had_ ? ":" : "") + "exitcode=66").c_str(), 1);
  }
  ~SanitizerReportStatus() {
    if (had_)
      setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    else
      unsetenv("ASAN_OPTIONS");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// A fatal line under a search ends the process with its message and status, and nothing of the
// search threads may outlive what they use.
TEST(ThreadsEngine, FatalLineDuringASearchEndsCleanly) {
  const SanitizerReportStatus status;
  for (const char* threads : {"1", "4"})
    for (const char* search : {"Classic", "Strong"})
      for (const char* go : {"go infinite", "go wtime 100000 btime 100000"}) {
        EngineProcess e;
        e.line(std::string("setoption name Threads value ") + threads);
        e.line(std::string("setoption name Search value ") + search);
        e.line(go);
        // The helpers are well into their search.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e.line("perft x");
        e.line("isready");
        EXPECT_EQ(e.finish(WAIT_MS), 1) << threads << " " << search << " " << go;
        ASSERT_FALSE(e.lines.empty());
        EXPECT_EQ(e.lines.back(), "'x' was not a digit") << threads << " " << search << " " << go;
        EXPECT_EQ(e.count_prefix("readyok"), 0u);
      }
}

// A search runs until its answer is out: an option it reads while printing that answer is not
// changed under it (a data race the ThreadSanitizer build reports). Each short search is
// followed by a burst of option lines, so that some of them come as it ends.
TEST(ThreadsEngine, OptionsWaitForTheAnswerLine) {
  constexpr int ROUNDS = 30, BURST = 20;
  for (const char* threads : {"1", "3"}) {
    EngineProcess e;
    e.line(std::string("setoption name Threads value ") + threads);
    for (int i = 0; i < ROUNDS; i++) {
      std::string lines = "go depth 1\n";
      for (int j = 0; j < BURST; j++)
        lines +=
            std::string("setoption name Standard Info value ") + (j % 2 ? "true" : "false") + "\n";
      e.send(lines + "isready\n");
      ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << threads << " round " << i;
    }
    e.line("stop");
    e.line("isready");
    ASSERT_TRUE(e.read_line("readyok", WAIT_MS)) << threads;
    e.drain(300);
    e.line("quit");
    EXPECT_EQ(e.finish(WAIT_MS), 0) << threads;
    // Each "go" either searched and answered once or was refused under the search before it.
    EXPECT_EQ(e.count_prefix("bestmove") + e.count_prefix("info string go ignored"),
              static_cast<size_t>(ROUNDS))
        << threads;
  }
}

TEST(ThreadsEngine, PerftReportIsTheSameWithThreads) {
  std::vector<std::string> one;
  for (const char* threads : {"1", "4"}) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, std::string("setoption name Threads value ") + threads +
                                "\nposition startpos moves e2e4\nperft 4\n"),
              0);
    std::vector<std::string> replies = e.replies();
    ASSERT_EQ(replies.size(), 21u) << threads;
    EXPECT_EQ(replies.back().rfind("total = 405385", 0), 0u) << replies.back();
    replies.pop_back();
    if (one.empty())
      one = replies;
    else
      EXPECT_EQ(replies, one);
  }
}

TEST(ThreadsEngine, OutOfRangeThreadsAreFatal) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"setoption name Threads value 0", "threads were too few 0 vs min 1"},
      {"setoption name Threads value 257", "threads were too many 257 vs max 256"},
  };
  for (const auto& c : cases) {
    EngineProcess e;
    EXPECT_EQ(run_engine(e, std::string(c.line) + "\nisready\n"), 1) << c.line;
    ASSERT_FALSE(e.lines.empty());
    EXPECT_EQ(e.lines.back(), c.message) << c.line;
  }
}

}  // namespace
