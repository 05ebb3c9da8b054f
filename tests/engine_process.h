// Drives the built engine binary through pipes: lines in, lines out, exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class EngineProcess {
 public:
  explicit EngineProcess(const std::vector<std::string>& args = {}) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(TAVREL_ENGINE));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TAVREL_ENGINE, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_engine_ = in[1];
    from_engine_ = out[0];
  }

  ~EngineProcess() {
    close_input();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_engine_ >= 0) close(from_engine_);
  }

  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes the text as it is; `line` adds the newline.
  void send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(to_engine_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void line(const std::string& text) { send(text + "\n"); }

  void close_input() {
    if (to_engine_ >= 0) close(to_engine_);
    to_engine_ = -1;
  }

  // Reads until a line satisfies `done` (true) or `timeout_ms` pass or output ends (false).
  // Every line read is appended to `lines`.
  bool read_until(const std::function<bool(const std::string&)>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      while (next_ < lines.size())
        if (done(lines[next_++])) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || !fill(static_cast<int>(left))) return false;
    }
  }
  bool read_line(const std::string& wanted, int timeout_ms = 10000) {
    return read_until([&](const std::string& l) { return l == wanted; }, timeout_ms);
  }
  bool read_prefix(const std::string& prefix, int timeout_ms = 10000) {
    return read_until([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, timeout_ms);
  }
  // Reads whatever arrives within `ms`.
  void drain(int ms) {
    read_until([](const std::string&) { return false; }, ms);
  }

  // Closes the input, reads the rest of the output and returns the exit status (-1 when the
  // engine had to be killed after `timeout_ms`).
  int finish(int timeout_ms = 20000) {
    close_input();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (fill(100) || !eof_) {
      if (std::chrono::steady_clock::now() > deadline) break;
    }
    next_ = lines.size();
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
        return -1;
      }
      usleep(1000);
    }
  }

  // Lines after the five of the banner.
  std::vector<std::string> replies() const {
    return lines.size() > 5 ? std::vector<std::string>(lines.begin() + 5, lines.end())
                            : std::vector<std::string>{};
  }
  size_t count_prefix(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  std::vector<std::string> lines;

 private:
  // Waits up to `ms` for output and splits it into lines; false on timeout or end of output.
  bool fill(int ms) {
    if (eof_) return false;
    pollfd p{from_engine_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(from_engine_, buf, sizeof buf);
    if (n <= 0) {
      eof_ = true;
      if (!partial_.empty()) lines.push_back(partial_);
      partial_.clear();
      return false;
    }
    for (ssize_t i = 0; i < n; i++) {
      if (buf[i] == '\n') {
        lines.push_back(partial_);
        partial_.clear();
      } else {
        partial_ += buf[i];
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  bool eof_ = false;
  bool exited_ = false;
  size_t next_ = 0;
  std::string partial_;
};

// Runs the engine on the whole input and returns its exit status; the output is in `engine`.
inline int run_engine(EngineProcess& engine, const std::string& input, int timeout_ms = 20000) {
  engine.send(input);
  return engine.finish(timeout_ms);
}
