// "bench" as testing frameworks run it: "tavrel bench" from the command line, its last lines read
// the way OpenBench's client reads them.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
// GCC 12 reports a false "maybe uninitialized" inside libstdc++'s regex in the sanitizer build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The node total of the Classic search's bench, which never changes.
constexpr unsigned long long BENCH_NODES = 17653723;

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The number of the last line matching `pattern` once every character but letters, digits and
// blanks is a blank, as OpenBench's client reads the bench and the speed.
std::optional<unsigned long long> last_match(const std::vector<std::string>& lines,
                                             const char* pattern) {
  const std::regex re(pattern, std::regex::icase);
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    std::string plain = *l;
    for (char& c : plain)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') c = ' ';
    std::smatch m;
    if (!std::regex_search(plain, m, re)) continue;
    const std::string found = m.str();
    return std::stoull(found.substr(found.find_first_of("0123456789")));
  }
  return std::nullopt;
}

constexpr const char* NODES_PATTERN = R"((\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+))";
constexpr const char* SPEED_PATTERN = R"((\d+\s+nps)|(nps\s+\d+)|(nodes second\s+\d+))";

// The last two lines: the node total, then a speed above zero.
void expect_bench_ending(const std::vector<std::string>& lines, unsigned long long nodes) {
  ASSERT_GE(lines.size(), 2u) << join(lines);
  EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: " + std::to_string(nodes)) << join(lines);
  const std::string& speed = lines.back();
  ASSERT_EQ(speed.rfind("Nodes/second: ", 0), 0u) << join(lines);
  EXPECT_GT(std::stoull(speed.substr(14)), 0u) << speed;
  EXPECT_EQ(last_match(lines, NODES_PATTERN), nodes) << join(lines);
  EXPECT_EQ(last_match(lines, SPEED_PATTERN), std::stoull(speed.substr(14))) << join(lines);
}

// Twice at once, as the client runs one bench per core: the same total, exit status 0, and the
// input not read (a "uci" waiting there gets no answer).
TEST(BenchCommand, FromTheCommandLine) {
  EngineProcess a({"bench"}), b({"bench"});
  ASSERT_TRUE(a.started() && b.started());
  for (EngineProcess* e : {&a, &b}) {
    e->line("uci");
    ASSERT_TRUE(e->read_prefix("Nodes/second: ", 240000)) << join(e->lines);
    EXPECT_EQ(e->finish(20000), 0) << join(e->lines);
    EXPECT_EQ(e->count_prefix("uciok"), 0u) << join(e->lines);
    expect_bench_ending(e->lines, BENCH_NODES);
  }
}

// The command in the loop ends with the same two lines; so does "bench strong".
TEST(BenchCommand, InTheCommandLoop) {
  EngineProcess e;
  EXPECT_EQ(run_engine(e, "bench strong\n", 60000), 0);
  ASSERT_GE(e.lines.size(), 2u);
  const std::string& total = e.lines[e.lines.size() - 2];
  ASSERT_EQ(total.rfind("Nodes searched: ", 0), 0u) << join(e.lines);
  expect_bench_ending(e.lines, std::stoull(total.substr(16)));
}

// A first argument that is no command still starts the engine on its input.
TEST(BenchCommand, OtherArgumentsReadTheInput) {
  EngineProcess e({"bench-like"});
  e.line("isready");
  EXPECT_TRUE(e.read_line("readyok"));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

}  // namespace
