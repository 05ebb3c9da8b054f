/*
 * Reads a text file of positions into an OpeningSet, then turns a member of that set into a start
 * position by playing random legal moves from it. Each line is parsed and checked at load, so a
 * later draw parses the stored text again without handling errors. Texts and fullmove numbers sit
 * in two parallel vectors, and an empty set stands for the initial position.
 */
#include "selfplay/openings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "board/fen.h"
#include "board/require.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// FEN syntax errors end the process through `require`; while a file is read they unwind here.
struct NotAPosition {};
[[noreturn]] void unwind() { throw NotAPosition{}; }

// The first four to six blank-separated fields of `line`, checked to be a position the engine
// plays from, into `fen`; the problem otherwise.
bool read_position(std::string line, std::string* fen, int* fullmove, std::string* problem) {
  // The fields point into `line`, this function's own copy, in which strtok overwrites the
  // separators.
  std::vector<char*> fields;
  for (char* t = strtok(line.data(), " \t\r"); t && fields.size() < 6; t = strtok(nullptr, " \t\r"))
    fields.push_back(t);
  // EPD operations (";"-ended) after the four board fields are not FEN counters.
  int count = static_cast<int>(fields.size());
  // With "w KQkq - bm e4;" the fifth field "bm" cuts the count to 4, and the fullmove number
  // becomes 1.
  for (int i = 4; i < count; i++)
    if (!isdigit(static_cast<unsigned char>(fields[i][0]))) count = i;
  if (count < 4) {
    *problem = "fewer than 4 FEN fields";
    return false;
  }
  *fullmove = count >= 6 ? atoi(fields[5]) : 1;
  if (*fullmove < 1 || *fullmove > 65535) *fullmove = 1;
  fen->clear();
  for (int i = 0; i < count; i++) *fen += std::string(i ? " " : "") + fields[i];
  const char* refused = nullptr;
  require_set_handler(unwind);
  try {
    Board board = parsing_from_fen_parts(fields.data(), count, &refused);
    uint32_t moves[MAX_MOVES];
    // A draw with zero plies, which selfplay_game falls back on, succeeds only if the stored
    // position has a move.
    if (!refused && movegen_generate_all(&board, moves) == 0) refused = "no legal move";
  } catch (const NotAPosition&) {
    refused = "not a FEN position";
  }
  // Reached after both outcomes: a handler left in place would throw where nothing catches it.
  require_set_handler(nullptr);
  if (refused) *problem = refused;
  return refused == nullptr;
}

}  // namespace

bool openings_load(const char* path, OpeningSet* set, std::string* problem) {
  std::ifstream in(path);
  if (!in) {
    *problem = std::string("cannot read ") + path + ": " + strerror(errno);
    return false;
  }
  // Filled apart from `set`, which stays unchanged when the load fails.
  OpeningSet read;
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string fen;
    int fullmove = 1;
    std::string why;
    if (!read_position(line.substr(start), &fen, &fullmove, &why)) {
      *problem = std::string(path) + " line " + std::to_string(number) + ": " + why;
      return false;
    }
    read.fens.push_back(fen);
    read.fullmoves.push_back(fullmove);
  }
  // getline also stops at a read error, which would otherwise pass for the end of the file.
  if (in.bad()) {
    *problem = std::string("cannot read ") + path;
    return false;
  }
  if (read.fens.empty()) {
    *problem = std::string(path) + " holds no position";
    return false;
  }
  *set = std::move(read);
  return true;
}

bool openings_random(const OpeningSet& set, SelfplayRandom& random, int plies, Opening* out) {
  if (set.fens.empty()) {
    out->board = parsing_from_fen_text(INITIAL_FEN);
    out->fullmove = 1;
  } else {
    const uint32_t i = random.below(static_cast<uint32_t>(set.fens.size()));
    out->board = parsing_from_fen_text(set.fens[i].c_str());
    out->fullmove = set.fullmoves[i];
  }
  uint32_t moves[MAX_MOVES];
  for (int p = 0; p < plies; p++) {
    const unsigned n = movegen_generate_all(&out->board, moves);
    if (n == 0) return false;
    // Tested before the move passes the turn: three plies from the initial position leave black to
    // move at fullmove 2.
    if (out->board.to_move == BLACK) out->fullmove++;
    makemove_makef(&out->board, static_cast<Move>(moves[random.below(n)]));
  }
  return movegen_generate_all(&out->board, moves) > 0;
}

std::string openings_fen(const Board& board, int fullmove) {
  char fen[128];
  parsing_to_fen(&board, fen);
  return std::string(fen) + " " + std::to_string(fullmove);
}
