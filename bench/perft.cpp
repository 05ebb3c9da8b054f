// Perft speed (leaves per second, last level counted without playing) against Debian's
// stockfish running "go perft" on the same positions in the same run, when it is installed.
// Usage: bench_perft [rounds]  (default 3; the best time of the rounds is reported)
#include "movegen/perft.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_clock.h"
#include "board/fen.h"

namespace {

constexpr const char* STOCKFISH = "/usr/games/stockfish";

struct Case {
  const char* label;
  const char* fen;
  int depth;
  int64_t expected;
};

constexpr Case CASES[] = {
    {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"kiwi", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690},
};

// A child engine spoken to over two pipes, line by line.
class Engine {
 public:
  bool start(const char* path) {
    if (access(path, X_OK) != 0) return false;
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    send("uci");
    if (!wait_for("uciok", nullptr)) return false;
    send("setoption name Threads value 1");
    send("isready");
    return wait_for("readyok", nullptr);
  }

  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      std::fprintf(stderr, "lost the connection to %s\n", STOCKFISH);
      std::exit(1);
    }
  }

  // Reads lines until one starts with `prefix` (copied into `found` when given). False when the
  // engine goes away or is silent for five minutes.
  bool wait_for(const char* prefix, std::string* found) {
    std::string line;
    while (next_line(line))
      if (line.compare(0, std::strlen(prefix), prefix) == 0) {
        if (found) *found = line;
        return true;
      }
    return false;
  }

  ~Engine() {
    if (pid_ <= 0) return;
    if (write(in_, "quit\n", 5) != 5) kill(pid_, SIGTERM);
    close(in_);
    close(out_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  bool next_line(std::string& line) {
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 300000) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

// Seconds for stockfish's "go perft" from sending the command to its node total.
double stockfish_perft(Engine& sf, const Case& c) {
  sf.send(std::string("position fen ") + c.fen);
  sf.send("isready");
  if (!sf.wait_for("readyok", nullptr)) return -1;
  const double start = now_s();
  sf.send("go perft " + std::to_string(c.depth));
  std::string line;
  if (!sf.wait_for("Nodes searched", &line)) return -1;
  const double seconds = now_s() - start;
  const char* colon = std::strchr(line.c_str(), ':');
  const long long nodes = colon ? std::atoll(colon + 1) : -1;
  if (nodes != c.expected)
    std::printf("  stockfish counted %lld leaves for %s, expected %lld\n", nodes, c.label,
                static_cast<long long>(c.expected));
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);

  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Engine sf;
  const bool have_sf = sf.start(STOCKFISH);
  if (!have_sf) std::printf("(%s not found: own figures only)\n", STOCKFISH);

  constexpr int N = sizeof CASES / sizeof CASES[0];
  double ours[N], theirs[N];
  std::fill(ours, ours + N, 1e18);
  std::fill(theirs, theirs + N, 1e18);
  bool exact = true;
  // Rounds alternate the two programs so that both meet the same load on a shared machine.
  for (int r = 0; r < rounds; r++)
    for (int i = 0; i < N; i++) {
      const Case& c = CASES[i];
      const Board board = parsing_from_fen_text(c.fen);
      const double start = now_s();
      const int64_t leaves = perft(&board, c.depth, false);
      ours[i] = std::min(ours[i], now_s() - start);
      if (leaves != c.expected) {
        std::printf("  %s perft %d = %lld, expected %lld\n", c.label, c.depth,
                    static_cast<long long>(leaves), static_cast<long long>(c.expected));
        exact = false;
      }
      if (have_sf) {
        const double t = stockfish_perft(sf, c);
        if (t > 0) theirs[i] = std::min(theirs[i], t);
      }
    }

  std::printf("best of %d rounds\n", rounds);
  for (int i = 0; i < N; i++) {
    const Case& c = CASES[i];
    const double mine = static_cast<double>(c.expected) / ours[i];
    std::printf("%-9s perft %d  %11lld leaves  tavrel %6.3f s %7.1f M/s", c.label, c.depth,
                static_cast<long long>(c.expected), ours[i], mine / 1e6);
    if (have_sf && theirs[i] < 1e17) {
      const double sf_speed = static_cast<double>(c.expected) / theirs[i];
      std::printf("  stockfish %6.3f s %7.1f M/s  ratio %.2f", theirs[i], sf_speed / 1e6,
                  mine / sf_speed);
    }
    std::printf("\n");
  }
  return exact ? 0 : 1;
}
