// Response times of the engine binary beside this one: "stop" to "bestmove" during deep
// searches, "isready" to "readyok" under a search, how far clocked searches run past their
// allotment, with and without movestogo; and, in this process, how far "go nodes" searches
// run past their node limit.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "search/core/transpositions.h"
#include "search/search.h"
#include "uci/timemanage.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// readlink does not terminate the string, so the path is built from the returned length. Keeping
// everything up to and including the last slash turns /x/build/bench into /x/build/tavrel. Without
// a readable link the current directory is tried.
std::string engine_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "./tavrel";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "tavrel";
}

// Runs the engine as a child process with its standard input and output on two pipes. The
// constructor starts it and the destructor ends it, so an object's scope is the engine's lifetime.
class Engine {
 public:
  explicit Engine(const std::string& path) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the stdio buffers and exit handlers copied from
      // the parent, which would otherwise run a second time.
      _exit(127);
    }
    // The parent must drop the child's ends. While it held out[1] open, read would never report
    // end of output after the engine exits.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Engine() {
    // The order matters: "quit" and then the closed pipe tell the engine to end, waitpid reaps it,
    // and only then is its output pipe closed, so it can still write while shutting down.
    line("quit");
    close(to_);
    int status;
    waitpid(pid_, &status, 0);
    close(from_);
  }
  bool ok() const { return pid_ > 0; }
  void line(const std::string& text) {
    const std::string s = text + "\n";
    // With SIGPIPE ignored in main, writing to an engine that has exited is reported here and does
    // not kill the benchmark.
    if (write(to_, s.data(), s.size()) != static_cast<ssize_t>(s.size())) perror("write");
  }
  // Reads lines until one starts with `prefix`; false after `timeout_ms` or at end of output.
  bool wait_for(const std::string& prefix, int timeout_ms) {
    // Fixed once for the whole call, so a steady stream of other lines cannot extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t nl;
      // Lines already buffered are checked before polling. Those that do not match are discarded,
      // so callers must wait for answers in the order the engine sends them. Text after the match
      // stays for the next call.
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        const std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (l.rfind(prefix, 0) == 0) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // The remainder is cut to whole milliseconds, so less than one millisecond left counts as a
      // timeout.
      if (left <= 0) return false;
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buf[65536];
      const ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  // Keeps an unfinished line between reads, and unread lines between calls.
  std::string buffer_;
};

struct Stats {
  double lowest, median, highest;
};

// Takes a copy because it sorts. The list must not be empty. For an even count the median is the
// upper of the two middle values: 12 samples give index 6, the seventh smallest.
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

const char* const POSITIONS[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
    "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/R4RK1 w - - 0 12",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - - 0 1",
    "r4rk1/pp3ppp/2n1b3/q1pp4/3P4/P1PBPN2/2Q2PPP/R4RK1 b - - 0 14",
};

// Each run measures "isready" first, while the infinite search is still going, and only then
// "stop", so the two times come from the same search without overlapping.
void stop_latency(const std::string& path) {
  Engine e(path);
  std::vector<double> stop, ready;
  for (int i = 0; i < 12; i++) {
    e.line(std::string("position fen ") + POSITIONS[i % 5]);
    e.line("go infinite");
    // Waits 400, 500, 600 and 700 ms in turn, so the stop arrives at different points of the
    // search.
    std::this_thread::sleep_for(std::chrono::milliseconds(400 + 100 * (i % 4)));
    auto t = Clock::now();
    e.line("isready");
    if (!e.wait_for("readyok", 5000)) std::puts("readyok missing");
    ready.push_back(ms_since(t));
    t = Clock::now();
    e.line("stop");
    if (!e.wait_for("bestmove", 5000)) std::puts("bestmove missing after stop");
    stop.push_back(ms_since(t));
  }
  const Stats s = stats(stop), r = stats(ready);
  std::printf(
      "stop -> bestmove during deep searches (%zu runs): lowest %.2f ms, median %.2f ms, "
      "largest %.2f ms (target < 10 ms)\n",
      stop.size(), s.lowest, s.median, s.highest);
  std::printf(
      "isready -> readyok during deep searches: lowest %.2f ms, median %.2f ms, "
      "largest %.2f ms\n",
      r.lowest, r.median, r.highest);
}

// The engine draws one number of the rand() sequence from its default start per clocked "go", so
// the same sequence here gives each search's exact allotment.
void clock_overrun(const std::string& path) {
  // Seed 1 is the state rand() has in a program that never calls srand.
  srand(1);

  // A new process, so its random sequence starts at the first number, in step with the one here.
  Engine e(path);
  const int64_t clocks[] = {1500, 3000, 6000, 12000, 20000};
  const int64_t increments[] = {0, 0, 60, 300};
  double worst = -1e9, worst_allotment = 0;
  int over10 = 0, runs = 0, by_quarter = 0;
  std::vector<double> used, overruns;
  // Position and increment change with every run, the clock after every five. Run 27 takes
  // position 2, clock 27 / 5 % 5 = 0 (1500 ms) and increment 27 % 4 = 3 (300 ms).
  for (int i = 0; i < 60; i++) {
    const char* fen = POSITIONS[i % 5];
    const int64_t t = clocks[(i / 5) % 5], inc = increments[i % 4];
    const Board b = parsing_from_fen_text(fen);
    const ClockInput in{t, inc, static_cast<unsigned>((b.sides[0].phase + b.sides[1].phase) & 255),
                        false, 0};
    // Exactly one rand() per search. An extra or missing draw would shift every later allotment
    // away from the engine's.
    const int64_t a = uci_allotment(in, rand());
    e.line(std::string("position fen ") + fen);
    char go[160];
    // Both sides get the same clock and increment, so the command fits whichever side is to move.
    std::snprintf(go, sizeof go, "go wtime %lld btime %lld winc %lld binc %lld",
                  static_cast<long long>(t), static_cast<long long>(t), static_cast<long long>(inc),
                  static_cast<long long>(inc));
    // Started before the command is written, so the pipe and the process switches count as part of
    // the engine's time.
    const auto start = Clock::now();
    e.line(go);
    if (!e.wait_for("bestmove", 30000)) std::puts("bestmove missing");
    const double took = ms_since(start);
    runs++;
    used.push_back(took / static_cast<double>(a));
    overruns.push_back(took - static_cast<double>(a));
    // Starting from -1e9 lets the first run register even when it ends early. The allotment is
    // kept beside the overrun for the report.
    if (took - static_cast<double>(a) > worst) {
      worst = took - static_cast<double>(a);
      worst_allotment = static_cast<double>(a);
    }
    if (took - static_cast<double>(a) > 10) over10++;
    // For an allotment of 200 ms the bound is 0.75 * 200 + 5 = 155 ms.
    if (took < 0.75 * static_cast<double>(a) + 5) by_quarter++;
  }
  const Stats u = stats(used), o = stats(overruns);
  std::printf(
      "clocked searches (%d): largest overrun %.2f ms (allotment %.0f ms); %d beyond "
      "10 ms (target 0)\n",
      runs, worst, worst_allotment, over10);
  std::printf(
      "time used / allotment: lowest %.2f, median %.2f, largest %.2f; %d of %d ended "
      "within three quarters (+5 ms)\n",
      u.lowest, u.median, u.highest, by_quarter, runs);
  std::printf("time used - allotment: lowest %.2f ms, median %.2f ms, largest %.2f ms\n", o.lowest,
              o.median, o.highest);
}

// Searches under a node limit, run here: the search's nodes past the limit, in % of it.
void nodes_overshoot() {
  if (!transpositions_resize(64)) return;
  double worst = 0, sum = 0;
  uint64_t worst_limit = 0;
  int runs = 0;
  for (uint64_t limit :
       {uint64_t{2000}, uint64_t{10000}, uint64_t{100000}, uint64_t{1000000}, uint64_t{5000000}}) {
    for (const char* fen : POSITIONS) {
      // Emptied before each search, so none profits from entries stored by the one before.
      transpositions_clear();
      SearchLimits limits;
      limits.nodes = limit;
      search_limits_set(limits);
      const Board b = parsing_from_fen_text(fen);
      // The depth of 128 is set high so that the node limit is what ends the search.
      search_run(SearchType::classic, &b, 128, false);
      // With a limit of 2000, 2010 nodes give 0.5. A search ending below its limit gives a
      // negative value, which lowers the mean but leaves the largest at 0 or above.
      const double over =
          100.0 * (static_cast<double>(search_state.nodes_before) - static_cast<double>(limit)) /
          static_cast<double>(limit);
      sum += over;
      runs++;
      if (over > worst) {
        worst = over;
        worst_limit = limit;
      }
    }
  }
  std::printf(
      "go nodes (%d searches, limits 2000 to 5000000): largest overshoot %.3f%% of the limit "
      "(limit %llu), mean %.3f%% (target < 1%%)\n",
      runs, worst, static_cast<unsigned long long>(worst_limit), sum / runs);
}

// Clocked searches with movestogo against uci_control_allotment, and whole controls played
// out: the clock left at the control.
void movestogo_use(const std::string& path) {
  Engine e(path);
  const int64_t clocks[] = {2000, 10000, 60000};
  const int64_t moves_to_go[] = {1, 2, 5, 20, 40};
  std::vector<double> used;
  double worst = -1e9;
  int over10 = 0, runs = 0;
  for (int64_t t : clocks)
    for (int64_t m : moves_to_go) {
      // runs grows only for searches actually made, so a skipped combination does not use up a
      // position.
      const char* fen = POSITIONS[runs % 5];
      const Board b = parsing_from_fen_text(fen);
      const ClockInput in{t, 0, static_cast<unsigned>((b.sides[0].phase + b.sides[1].phase) & 255),
                          false, 0};
      const int64_t a = uci_control_allotment(in, m);
      // Leaves out two of the fifteen combinations, 60000 ms with 1 or 2 moves to go.
      if (t >= 60000 && m <= 2) continue;  // a minute of one search says nothing new
      e.line(std::string("position fen ") + fen);
      char go[160];
      std::snprintf(go, sizeof go, "go movestogo %lld wtime %lld btime %lld",
                    static_cast<long long>(m), static_cast<long long>(t),
                    static_cast<long long>(t));
      const auto start = Clock::now();
      e.line(go);
      if (!e.wait_for("bestmove", 90000)) std::puts("bestmove missing");
      const double took = ms_since(start);
      runs++;
      used.push_back(took / static_cast<double>(a));
      worst = std::max(worst, took - static_cast<double>(a));
      if (took - static_cast<double>(a) > 10) over10++;
    }
  const Stats u = stats(used);
  std::printf(
      "movestogo searches (%d): time used / allotment: lowest %.2f, median %.2f, largest %.2f; "
      "largest overrun %.2f ms, %d beyond 10 ms\n",
      runs, u.lowest, u.median, u.highest, worst, over10);

  // Controls of 10 moves in 3 s and 20 moves in 6 s played out on one position.
  for (const auto& [moves, clock] : {std::pair<int64_t, int64_t>{10, 3000}, {20, 6000}}) {
    double left = static_cast<double>(clock);
    double first = 0, last = 0;
    // m is the number of moves still to play, sent as movestogo, so the last search is told 1.
    for (int64_t m = moves; m >= 1; m--) {
      // The position follows m: for ten moves the index runs 0, 4, 3, 2, 1 and then repeats.
      e.line(std::string("position fen ") + POSITIONS[m % 5]);
      char go[160];
      // Dropping the fraction means the engine is never told more time than a positive clock still
      // holds.
      const auto ms = static_cast<long long>(left);
      std::snprintf(go, sizeof go, "go wtime %lld btime %lld movestogo %lld", ms, ms,
                    static_cast<long long>(m));
      const auto start = Clock::now();
      e.line(go);
      if (!e.wait_for("bestmove", 30000)) std::puts("bestmove missing");
      const double took = ms_since(start);
      if (m == moves) first = took;
      last = took;
      // The measured time is charged, pipe delays included, and no increment is added, so overruns
      // pile up across the control as they would in a game.
      left -= took;
    }
    std::printf(
        "a control of %lld moves in %lld ms: first move %.0f ms, last %.0f ms, %.0f ms left at "
        "the control (must stay above 0)\n",
        static_cast<long long>(moves), static_cast<long long>(clock), first, last, left);
  }
}

}  // namespace

int main() {
  // An ignored signal stays ignored across execl, so the engine starts with this setting too.
  signal(SIGPIPE, SIG_IGN);
  const std::string path = engine_path();
  // Checked here because a failed execl happens in the child and would show up only as missing
  // answers.
  if (access(path.c_str(), X_OK) != 0) {
    std::printf("engine binary %s not found\n", path.c_str());
    return 1;
  }
  std::printf("engine: %s\n", path.c_str());
  // Each of the first three calls owns its engine and waits for it to exit before returning, so no
  // two engines compete for the machine, and the search inside this process runs with none beside
  // it.
  stop_latency(path);
  clock_overrun(path);
  movestogo_use(path);
  nodes_overshoot();
  return 0;
}
