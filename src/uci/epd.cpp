// The EPD benchmark: every position searched for a fixed time, its move compared with "bm".
#include "uci/epd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/clock.h"
#include "board/fen.h"
#include "board/output.h"
#include "board/require.h"
#include "search/search.h"
#include "uci/san.h"
#include "uci/timemanage.h"
#include "uci/tokenize.h"

namespace {

constexpr int LINE_BUFFER = 255;
constexpr int FEN_FIELDS_MAX = 6;

struct Score {
  long solved = 0;
  long read = 0;
};

// 1 when the search finds the line's best move.
int run_line(const char* line, int64_t ms) {
  std::vector<char> copy(line, line + strlen(line) + 1);
  // A line of n characters has at most n / 2 + 1 tokens.
  std::vector<char*> tokens(copy.size() / 2 + 1);
  const int count = uci_tokenize(copy.data(), tokens.data(), static_cast<int>(tokens.size()));

  // The FEN fields end at the first "bm" (at most six fields); the move follows "bm".
  int fields = 0;
  if (count >= 2) {
    while (fields < FEN_FIELDS_MAX && fields < count - 1 && strcmp(tokens[fields], "bm")) fields++;
  }
  const Board board = parsing_from_fen_parts(tokens.data(), fields);
  // The move follows the token after the fields ("bm" on a well-formed line); a line too short
  // to have it is refused rather than read past its end.
  if (fields + 1 >= count) {
    const int shown = static_cast<int>(strcspn(line, "\r\n"));
    require(false, "epd line without a move after its fields: '%.*s'\n", shown, line);
  }
  const Move expected = parsing_move_from_san(&board, tokens[fields + 1]);

  Board searched = board;
  LimiterPlan plan;
  plan.stop_at(uci_deadline_after(clock_now_ms(), ms));
  SearchHandle result = uci_launch_search(&searched, DEPTH_UNBOUNDED, false, SearchLimits{}, plan);
  const Move found = result.get();
  transpositions_clear();
  return found == expected ? 1 : 0;
}

Score run_file(const char* path, int64_t ms) {
  // A path may be longer than an OutputText holds.
  output_printf("file %s : ", path);
  FILE* file = fopen(path, "r");
  require(file != nullptr, "file %s not found\n", path);
  Score score;
  char line[LINE_BUFFER];
  while (fgets(line, LINE_BUFFER, file)) {
    const int solved = run_line(line, ms);
    output_printf("%d", solved);
    score.read++;
    score.solved += solved;
  }
  fclose(file);
  output_printf(" = %ld / %ld\n", score.solved, score.read);
  return score;
}

}  // namespace

void testsuite_epd(int count, char** args) {
  require(count >= 3, "illegal argument");
  const int64_t ms = strtol(args[0], nullptr, 10);
  output_printf("ms = %ld\n", static_cast<long>(ms));
  const long rounds = strtol(args[1], nullptr, 10);
  output_printf("rounds = %ld\n", rounds);
  require(rounds > 0, "illegal argument");

  const int64_t t0 = clock_now_ms();
  Score total;
  for (long r = 1; r <= rounds; r++) {
    output_printf("starting round %ld ...\n", r);
    Score round;
    for (int f = 2; f < count; f++) {
      const Score s = run_file(args[f], ms);
      round.solved += s.solved;
      round.read += s.read;
    }
    total.solved += round.solved;
    total.read += round.read;
    output_printf("round score %ld / %ld \n", round.solved, round.read);
  }
  output_printf("TOTAL EPD TEST %ld / %ld \n", total.solved / rounds, total.read / rounds);
  const int64_t t1 = clock_now_ms();
  output_printf("time %.3fs\n", static_cast<double>(t1 - t0) / 1000.0);
}
