/*
 * Plays self-play games in several worker processes and joins their records into one file in game
 * order. The command checks its words, starts copies of the running program and gathers one text
 * line per finished game from each worker's pipe. Each worker plays a fixed share of the game
 * numbers and writes the records to a part file of its own. The reported record counts are what
 * later lets the parent cut the parts into games, so a worker reports a game only once its records
 * are written. Merging starts after every pipe has ended and every worker has been waited for.
 */
#include "selfplay/datagen.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/clock.h"
#include "board/output.h"
#include "nnue/network.h"
#include "search/search.h"
#include "selfplay/numbers.h"
#include "selfplay/openings.h"
#include "selfplay/play.h"

extern char** environ;

namespace {

// For each worker process: at 65536 entries a megabyte, 16 MB is 1,048,576 entries, and 64 workers
// hold 1 GB of tables together.
constexpr int WORKER_TABLE_MB = 16;
constexpr int MAX_WORKERS = 64;
constexpr int64_t PROGRESS_MS = 10000;
// The parent keeps each game's record count until the end.
constexpr uint64_t MAX_GAMES = 10000000;

struct DatagenSettings {
  SelfplaySettings play;
  uint64_t games = 0;
  int workers = 1;
  std::string out;
  std::string book;  // empty: random plies from the initial position
  // The Strong search's evaluation: the network in use (its EvalFile name) or, empty, the
  // hand-written one.
  std::string network = nnue_network_name();
};

// Takes the arguments as word and value pairs, in any order. On false, `problem` holds the reason
// and `s` may be partly filled, so the caller must drop it.
bool read_settings(char** args, int count, DatagenSettings* s, std::string* problem) {
  bool has_games = false;
  for (int i = 0; i < count; i += 2) {
    const char* word = args[i];
    const char* value = i + 1 < count ? args[i + 1] : nullptr;
    if (!value) {
      *problem = std::string("no value after ") + word;
      return false;
    }
    uint64_t v = 0;
    bool ok = true;
    if (!strcmp(word, "games")) {
      ok = has_games = selfplay_read_number(value, 1, MAX_GAMES, &s->games);
    } else if (!strcmp(word, "nodes")) {
      ok = selfplay_read_number(value, 1, UINT32_MAX, &s->play.nodes);
    } else if (!strcmp(word, "threads")) {
      ok = selfplay_read_number(value, 1, MAX_WORKERS, &v);
      s->workers = static_cast<int>(v);
    } else if (!strcmp(word, "seed")) {
      ok = selfplay_read_number(value, 0, UINT64_MAX, &s->play.seed);
    } else if (!strcmp(word, "plies")) {
      ok = selfplay_read_number(value, 0, 100, &v);
      s->play.plies = static_cast<int>(v);
    } else if (!strcmp(word, "out")) {
      s->out = value;
    } else if (!strcmp(word, "book")) {
      s->book = value;
    } else if (!strcmp(word, "eval")) {
      ok = !strcmp(value, "network") || !strcmp(value, "hand");
      // "network" changes nothing here: the name that the struct took at its construction stays.
      if (!strcmp(value, "hand")) s->network.clear();
    } else {
      *problem = std::string("unknown word ") + word;
      return false;
    }
    if (!ok) {
      *problem = std::string("bad ") + word + " " + value;
      return false;
    }
  }
  if (!has_games || s->out.empty()) {
    *problem = "games and out are needed";
    return false;
  }
  return true;
}

// Both the spawning and the merging side build the name here, so they agree: worker 2 of
// "games.bin" writes "games.bin.part2".
std::string part_path(const std::string& out, int worker) {
  return out + ".part" + std::to_string(worker);
}

// Writes all of `size` bytes; false (errno set) when the file takes no more.
bool write_all(int fd, const void* data, size_t size) {
  // write may take fewer bytes than asked, so the loop goes on from where the last call stopped;
  // an interrupted call is simply repeated.
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, and the callers print strerror(errno).
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One worker process seen from the parent.
struct Worker {
  // Stays -1 when the worker was never tried, which keeps it out of the waiting loop.
  pid_t pid = -1;
  int pipe = -1;  // its progress lines
  // The start of a line whose newline has not been read yet.
  std::string pending;
};

// Runs this same executable again with the pipe's write end as its standard output. On success the
// read end belongs to `w`, and gather closes it; on failure both ends are closed here.
bool spawn_worker(const DatagenSettings& s, int index, Worker* w, std::string* problem) {
  int fds[2];
  // With O_CLOEXEC no worker inherits the pipe ends themselves; the copy that adddup2 makes on
  // descriptor 1 lacks the flag and so survives the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *problem = std::string("cannot make a pipe: ") + strerror(errno);
    return false;
  }
  // The nine strings after the first two must keep the order in which datagen_worker_main reads
  // them. "-" stands for an empty book or network. `argv` points into these strings, so they must
  // live until the spawn returns.
  const std::string args[] = {"tavrel",
                              DATAGEN_WORKER_ARGUMENT,
                              std::to_string(index),
                              std::to_string(s.workers),
                              std::to_string(s.games),
                              std::to_string(s.play.seed),
                              std::to_string(s.play.nodes),
                              std::to_string(s.play.plies),
                              part_path(s.out, index),
                              s.book.empty() ? "-" : s.book,
                              s.network.empty() ? "-" : s.network};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // posix_spawn returns its error number instead of setting errno, hence strerror(failed) below.
  const int failed =
      posix_spawn(&w->pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the pipe would never report its end and gather would
  // wait forever.
  close(fds[1]);
  if (failed) {
    close(fds[0]);
    *problem = std::string("cannot start a worker: ") + strerror(failed);
    return false;
  }
  w->pipe = fds[0];
  return true;
}

// `results` is indexed by the game result, 0 to 2; gather refuses larger values before counting.
struct Tally {
  uint64_t games = 0, positions = 0;
  uint64_t results[3] = {};
};

void print_progress(const char* head, const Tally& t, uint64_t games, int64_t elapsed_ms) {
  // At least 1 ms, so that the rate below never divides by zero.
  const double seconds = static_cast<double>(elapsed_ms > 0 ? elapsed_ms : 1) / 1000.0;
  output_printf("info string datagen %s games %" PRIu64 "/%" PRIu64 " positions %" PRIu64
                " positions/s %.0f white %" PRIu64 " draws %" PRIu64 " black %" PRIu64
                " time %.0f s\n",
                head, t.games, games, t.positions, static_cast<double>(t.positions) / seconds,
                t.results[WHITE_WON], t.results[DRAWN], t.results[BLACK_WON], seconds);
}

// Reads the workers' lines "<game> <records> <result>" until every pipe ends; the record
// count of each finished game goes into `counts` (-1 for a game never finished).
void gather(std::vector<Worker>& workers, const DatagenSettings& s, std::vector<int64_t>* counts,
            Tally* tally, int64_t start) {
  int64_t next_report = start + PROGRESS_MS;
  size_t open = 0;
  // Workers that did not start have pipe -1 and are not waited for.
  for (const Worker& w : workers) open += w.pipe >= 0;
  while (open > 0) {
    std::vector<pollfd> fds;
    std::vector<Worker*> polled;
    for (Worker& w : workers)
      if (w.pipe >= 0) {
        fds.push_back({w.pipe, POLLIN, 0});
        polled.push_back(&w);
      }
    // The timeout of a second lets progress lines appear while no worker reports. After a timeout
    // or an interruption `revents` is still 0 everywhere, and the loop just comes round again.
    poll(fds.data(), fds.size(), 1000);
    for (size_t i = 0; i < fds.size(); i++) {
      // A closed pipe shows here too, as POLLHUP, and the read below then returns 0.
      if (!fds[i].revents) continue;
      Worker& w = *polled[i];
      char buffer[4096];
      const ssize_t n = read(w.pipe, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(w.pipe);
        w.pipe = -1;
        open--;
        continue;
      }
      w.pending.append(buffer, static_cast<size_t>(n));
      // One read can hold several lines or end inside one: from "12 340 0\n13 2" game 12 is
      // counted and "13 2" waits for the rest.
      for (size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
        unsigned long long game = 0, records = 0;
        unsigned result = 0;
        // The bounds protect the indexing of `counts` and `results`; a line that does not fit is
        // dropped without being counted.
        if (sscanf(w.pending.c_str(), "%llu %llu %u", &game, &records, &result) == 3 &&
            game < s.games && result <= 2) {
          (*counts)[game] = static_cast<int64_t>(records);
          tally->games++;
          tally->positions += records;
          tally->results[result]++;
        }
        w.pending.erase(0, end + 1);
      }
    }
    const int64_t now = clock_now_ms();
    if (now >= next_report) {
      print_progress("progress", *tally, s.games, now - start);
      next_report = now + PROGRESS_MS;
    }
  }
}

// Copies each finished game's records from its worker's part into `fd`, in game order, and
// removes the parts. A write that fails leaves the games before it, whole.
bool merge(const DatagenSettings& s, const std::vector<int64_t>& counts, int fd, uint64_t* written,
           std::string* problem) {
  std::vector<FILE*> parts(static_cast<size_t>(s.workers), nullptr);
  // A part that cannot be opened stays null and is an error only when a finished game needs it.
  for (int w = 0; w < s.workers; w++) parts[w] = fopen(part_path(s.out, w).c_str(), "rb");
  bool ok = true;
  std::vector<char> buffer;
  *written = 0;
  for (uint64_t g = 0; g < s.games && ok; g++) {
    // Skipping without moving in the part is right because a worker stops at its first failure:
    // its unreported games come after all its reported ones.
    if (counts[g] < 0) continue;
    // The inverse of the worker's stride: with 4 workers, part 2 holds games 2, 6, 10 in that
    // order, so plain sequential reads find each game.
    FILE* part = parts[g % static_cast<uint64_t>(s.workers)];
    buffer.resize(static_cast<size_t>(counts[g]) * PACKED_SIZE);
    if (!part || fread(buffer.data(), 1, buffer.size(), part) != buffer.size()) {
      *problem = "a worker's part file ends early";
      ok = false;
    } else if (!write_all(fd, buffer.data(), buffer.size())) {
      *problem = std::string("cannot write ") + s.out + ": " + strerror(errno);
      ok = false;
      // Cuts off the partly written game; `written` counts only the records of games that went out
      // whole.
      if (ftruncate(fd, static_cast<off_t>(*written * PACKED_SIZE)) != 0) {
        // A device that cannot be cut keeps what it took; nothing more to do.
      }
    } else {
      *written += static_cast<uint64_t>(counts[g]);
    }
  }
  // The parts are removed after a failed merge as well.
  for (int w = 0; w < s.workers; w++) {
    if (parts[w]) fclose(parts[w]);
    unlink(part_path(s.out, w).c_str());
  }
  return ok;
}

}  // namespace

void datagen_command(char** args, int count) {
  DatagenSettings s;
  std::string problem;
  if (!read_settings(args, count, &s, &problem)) {
    output_printf(
        "info string datagen: %s (datagen games N out PATH [nodes N] [threads N] [seed N] "
        "[plies N] [book PATH] [eval network|hand])\n",
        problem.c_str());
    return;
  }
  // Loaded only as a check, before the output file is emptied and any process starts; each worker
  // loads the book for itself.
  if (!s.book.empty()) {
    OpeningSet set;
    if (!openings_load(s.book.c_str(), &set, &problem)) {
      output_printf("info string datagen: %s\n", problem.c_str());
      return;
    }
  }
  const int fd = open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    output_printf("info string datagen: cannot write %s: %s\n", s.out.c_str(), strerror(errno));
    return;
  }
  // Every worker gets at least one game: 8 threads for 3 games become 3 workers.
  if (static_cast<uint64_t>(s.workers) > s.games) s.workers = static_cast<int>(s.games);
  // A file size limit then shows as a failed write, as a full disk does, not as the end of the
  // process; the workers inherit it.
  const sighandler_t size_signal = signal(SIGXFSZ, SIG_IGN);
  const int64_t start = clock_now_ms();
  std::vector<Worker> workers(static_cast<size_t>(s.workers));
  bool started = true;
  // Stops at the first worker that fails to start; those already running play their shares, and
  // their games are still merged.
  for (int w = 0; w < s.workers && started; w++)
    started = spawn_worker(s, w, &workers[static_cast<size_t>(w)], &problem);
  if (!started) output_printf("info string datagen: %s\n", problem.c_str());
  // -1 marks a game as unfinished, since 0 is a valid record count. At the limit of 10,000,000
  // games this takes 80 MB.
  std::vector<int64_t> counts(s.games, -1);
  Tally tally;
  // Must come before waitpid: a worker blocked on a full pipe would never exit if nobody read it.
  gather(workers, s, &counts, &tally, start);
  int failures = 0;
  for (Worker& w : workers) {
    if (w.pid <= 0) continue;
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A worker ended by a signal counts as failed, like one with a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures++;
  }
  uint64_t written = 0;
  const bool merged = merge(s, counts, fd, &written, &problem);
  close(fd);
  if (!merged) output_printf("info string datagen: %s\n", problem.c_str());
  if (failures > 0 || !started)
    output_printf("info string datagen: %d of %d workers failed; %" PRIu64 " games had finished\n",
                  failures + (started ? 0 : 1), s.workers, tally.games);
  print_progress(merged && failures == 0 && started ? "done" : "stopped", tally, s.games,
                 clock_now_ms() - start);
  output_printf("info string datagen wrote %" PRIu64 " positions to %s\n", written, s.out.c_str());
  signal(SIGXFSZ, size_signal);
}

// Expects `argv` to begin at the worker's index, past the program name and the worker argument.
// Returns 2 for bad arguments, 1 when setting up or writing records fails, else 0.
int datagen_worker_main(int argc, char** argv) {
  // The parent's end is the worker's end.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  uint64_t index = 0, workers = 0, plies = 0;
  DatagenSettings s;
  if (argc != 9 || !selfplay_read_number(argv[0], 0, MAX_WORKERS, &index) ||
      !selfplay_read_number(argv[1], 1, MAX_WORKERS, &workers) ||
      !selfplay_read_number(argv[2], 1, MAX_GAMES, &s.games) ||
      !selfplay_read_number(argv[3], 0, UINT64_MAX, &s.play.seed) ||
      !selfplay_read_number(argv[4], 1, UINT32_MAX, &s.play.nodes) ||
      !selfplay_read_number(argv[5], 0, 100, &plies)) {
    fprintf(stderr, "datagen worker: bad arguments\n");
    return 2;
  }
  s.play.plies = static_cast<int>(plies);
  const char* part = argv[6];
  OpeningSet set;
  std::string problem;
  if (strcmp(argv[7], "-") && !openings_load(argv[7], &set, &problem)) {
    fprintf(stderr, "datagen worker: %s\n", problem.c_str());
    return 1;
  }
  strong_uses_network = strcmp(argv[8], "-") != 0;
  if (strong_uses_network) {
    // An empty string from nnue_load means success.
    problem = nnue_load(argv[8]);
    if (!problem.empty()) {
      fprintf(stderr, "datagen worker: %s\n", problem.c_str());
      return 1;
    }
  }
  if (!transpositions_resize(WORKER_TABLE_MB)) {
    fprintf(stderr, "datagen worker: cannot allocate the transposition table\n");
    return 1;
  }
  const int fd = open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    fprintf(stderr, "datagen: cannot write %s: %s\n", part, strerror(errno));
    return 1;
  }
  std::vector<PackedPosition> records;
  uint64_t written = 0;
  // Worker 1 of 4 plays games 1, 5, 9 and so on; merge relies on this stride and on the rising
  // order.
  for (uint64_t g = index; g < s.games; g += workers) {
    records.clear();
    const PackedResult result = selfplay_game(set, s.play, g, &records);
    if (!write_all(fd, records.data(), records.size() * PACKED_SIZE)) {
      fprintf(stderr, "datagen: cannot write %s: %s\n", part, strerror(errno));
      if (ftruncate(fd, static_cast<off_t>(written * PACKED_SIZE)) != 0) {
        // Kept as it is; the parent reads only the games it was told of.
      }
      close(fd);
      return 1;
    }
    written += records.size();
    // Large enough for the longest line: 20 + 20 + 10 digits, two spaces, the newline and the
    // final zero make 54 bytes.
    char line[64];
    const int n = snprintf(line, sizeof line, "%" PRIu64 " %zu %u\n", g, records.size(),
                           static_cast<unsigned>(result));
    // Sent only after the records are in the part, so the parent never counts a game it cannot
    // read. If the report cannot be sent, no further games are played.
    if (!write_all(1, line, static_cast<size_t>(n))) break;
  }
  close(fd);
  transpositions_release();
  return 0;
}
