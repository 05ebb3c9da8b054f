// Playing levels (UCI_LimitStrength, UCI_Elo, Level Seed): the choice, the unchanged search
// without them, weaker moves at weak levels, games that the seed makes repeatable, and the
// time an answer takes. The options' lines and messages are tested with the others (uci_test).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
// GCC 12 reports a false "maybe uninitialized" inside libstdc++'s regex in the sanitizer build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"
#include "search/core/level.h"

namespace {

constexpr int WAIT_MS = 20000;

bool is_bestmove(const std::string& l) { return l.rfind("bestmove", 0) == 0; }

// The move of a "bestmove" line.
std::string move_of(const std::string& line) {
  const size_t end = line.find(' ', 9);
  return line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
}

// Sends the lines, waits for "bestmove" after each "go", and returns every reply.
std::vector<std::string> run(const std::vector<std::string>& commands) {
  EngineProcess e;
  for (const std::string& c : commands) {
    e.line(c);
    if (c.rfind("go", 0) == 0) {
      EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS)) << c;
    }
  }
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  return e.replies();
}

std::vector<std::string> without_nps(const std::vector<std::string>& lines) {
  static const std::regex nps(R"( nps \d+)");
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(std::regex_replace(l, nps, ""));
  return out;
}

const std::string LIMIT = "setoption name UCI_LimitStrength value true";
// A search whose only limit is the level's own budget.
const std::string GO_LEVEL = "go nodes 100000000";
std::string elo(int value) { return "setoption name UCI_Elo value " + std::to_string(value); }
std::string seed(int value) { return "setoption name Level Seed value " + std::to_string(value); }

TEST(LevelPick, WeightsFollowTheScores) {
  const int scores[] = {50, 50, 10, -400};
  struct Case {
    unsigned count;
    int temperature;
    uint64_t random;
    unsigned chosen;
  } cases[] = {
      {4, 0, UINT64_MAX, 0},              // no temperature: the best line
      {1, 100, UINT64_MAX, 0},            // one line
      {4, 40, 0, 0},                      // the lowest draw: the first line
      {4, 40, UINT64_MAX / 4, 0},         // the two equal lines share most of the weight
      {4, 40, UINT64_MAX / 2, 1},         //
      {4, 40, UINT64_MAX / 100 * 99, 2},  // 40 cp below at 40 cp weighs e^-1
      {4, 40, UINT64_MAX, 3},             // 450 cp below weighs next to nothing
      {2, 40, UINT64_MAX, 1},             // only the lines given
  };
  for (const Case& c : cases)
    EXPECT_EQ(level_pick(scores, c.count, c.temperature, c.random), c.chosen)
        << c.count << " lines at " << c.temperature << " with " << c.random;
}

TEST(LevelPlan, WeakerLevelsSearchLessAndChooseMoreFreely) {
  LevelPlan previous = level_plan(LEVEL_ELO_MIN);
  EXPECT_GE(previous.lines, 2u);
  EXPECT_GT(previous.temperature, 0);
  for (int e = LEVEL_ELO_MIN + 20; e <= LEVEL_ELO_MAX; e += 20) {
    const LevelPlan plan = level_plan(e);
    EXPECT_GE(plan.nodes, previous.nodes) << e;
    EXPECT_LE(plan.temperature, previous.temperature) << e;
    previous = plan;
  }
  EXPECT_GT(level_plan(LEVEL_ELO_MAX).nodes, 64 * level_plan(LEVEL_ELO_MIN).nodes);
}

// Without UCI_LimitStrength the level's options change nothing, in either search; the Classic
// transcript is the one the engine has always printed.
TEST(Level, OffTheSearchIsUnchanged) {
  const std::vector<std::string> classic = {
      "info depth 1 score cp 35 nodes 21 pv e2e4",
      "info depth 2 score cp 0 nodes 67 pv e2e4 e7e5",
      "info depth 3 score cp 22 nodes 138 pv e2e4 d7d5 b1c3",
      "info depth 4 score cp 6 nodes 1241 pv e2e3 d7d5 f1b5 b8c6 ",
      "bestmove e2e3 ponder d7d5",
  };
  for (const char* search : {"Classic", "Strong"}) {
    const std::string type = std::string("setoption name Search value ") + search;
    const std::vector<std::string> plain =
        without_nps(run({type, "position startpos", "go depth 4"}));
    const std::vector<std::string> options =
        without_nps(run({type, elo(1400), seed(3), "setoption name UCI_LimitStrength value false",
                         "ucinewgame", "position startpos", "go depth 4"}));
    EXPECT_EQ(options, plain) << search;
    if (std::string(search) == "Classic") {
      EXPECT_EQ(plain, classic);
    }
  }
}

std::set<std::string> legal_moves(const std::string& fen) {
  std::set<std::string> moves;
  // "perft 1" prints "<move> = 1" for each.
  for (const std::string& l : run({"position fen " + fen, "perft 1"})) {
    const size_t equals = l.find(" = ");
    if (equals == 4 || equals == 5) moves.insert(l.substr(0, equals));
  }
  return moves;
}

// A pawn to take back, the only good move: the full search always takes it, the weakest level not
// always, and every answer is a legal move.
TEST(Level, WeakLevelsSometimesPlayAWeakerMove) {
  const std::string fen = "r3k2r/ppp2ppp/2n5/3p4/4P3/8/PPP2PPP/R3K2R w KQkq - 0 1";
  const std::set<std::string> legal = legal_moves(fen);
  ASSERT_GT(legal.size(), 20u);
  const std::vector<std::string> full = run({"position fen " + fen, "go depth 8"});
  const std::string best = move_of(full.back());
  ASSERT_EQ(best, "e4d5");
  for (const int e : {LEVEL_ELO_MIN, LEVEL_ELO_MAX}) {
    // The top level's budget is large: fewer tries there.
    const int tries = e == LEVEL_ELO_MIN ? 24 : 6;
    std::vector<std::string> commands = {LIMIT, elo(e)};
    for (int s = 1; s <= tries; s++) {
      commands.push_back(seed(s));
      commands.push_back("position fen " + fen);
      commands.push_back(GO_LEVEL);
    }
    int best_count = 0, answers = 0;
    for (const std::string& l : run(commands)) {
      if (!is_bestmove(l)) continue;
      answers++;
      EXPECT_TRUE(legal.count(move_of(l))) << l;
      best_count += move_of(l) == best;
    }
    EXPECT_EQ(answers, tries);
    if (e == LEVEL_ELO_MIN) {
      EXPECT_LT(best_count, answers);
      EXPECT_GT(best_count, 0);
    } else {
      EXPECT_EQ(best_count, answers);
    }
  }
}

// The moves of a game the engine plays against itself at a level, `plies` long.
std::vector<std::string> self_game(const std::vector<std::string>& setup, int plies) {
  EngineProcess e;
  for (const std::string& c : setup) e.line(c);
  e.line("ucinewgame");
  std::vector<std::string> moves;
  std::string position = "position startpos moves";
  for (int i = 0; i < plies; i++) {
    e.line(position);
    e.line(GO_LEVEL);
    EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
    moves.push_back(move_of(e.lines.back()));
    position += " " + moves.back();
  }
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
  return moves;
}

TEST(Level, TheSeedMakesAGameRepeatable) {
  const std::vector<std::string> setup = {LIMIT, elo(1500), seed(7)};
  const std::vector<std::string> first = self_game(setup, 16);
  EXPECT_EQ(self_game(setup, 16), first);
  EXPECT_NE(self_game({LIMIT, elo(1500), seed(8)}, 16), first);
  // A level plays the Classic search whichever search is set.
  std::vector<std::string> strong = setup;
  strong.push_back("setoption name Search value Strong");
  EXPECT_EQ(self_game(strong, 16), first);
}

// More lines shown change neither the level's search nor its choice.
TEST(Level, MultiPVShowsLinesButTheLevelChooses) {
  const std::vector<std::string> setup = {LIMIT, elo(1500), seed(11)};
  std::vector<std::string> shown = setup;
  shown.push_back("setoption name MultiPV value 3");
  EXPECT_EQ(self_game(shown, 10), self_game(setup, 10));
}

// A level's answer takes the time it was given; "stop" ends the wait.
TEST(Level, AnswersAfterItsTimeOrAtStop) {
  EngineProcess e;
  e.line(LIMIT);
  e.line(elo(LEVEL_ELO_MIN));
  e.line("position startpos");
  const auto begin = std::chrono::steady_clock::now();
  e.line("go movetime 400");
  ASSERT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  begin)
                .count(),
            400);
  e.line("go movetime 100000");
  e.line("stop");
  EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("go wtime 100000 btime 100000");
  e.line("stop");
  EXPECT_TRUE(e.read_until(is_bestmove, WAIT_MS));
  e.line("quit");
  EXPECT_EQ(e.finish(), 0);
}

}  // namespace
