/*
 * Turns one fuzz input into a board and a move text, cutting the FEN line into at most six
 * space-separated fields for the FEN parser.
 */
#include "position_input.h"

#include <cstring>
#include <vector>

#include "board/fen.h"
#include "support.h"

namespace {

constexpr const char* INITIAL_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

bool split_position_input(const std::string& input, Board* board, std::string* move_text) {
  const size_t nl = input.find('\n');
  std::string fen = nl == std::string::npos ? INITIAL_POSITION : input.substr(0, nl);
  *move_text = nl == std::string::npos ? input : input.substr(nl + 1);

  // strtok_r writes NULs into its text and parts points into this copy, so it must outlive the
  // parse.
  std::vector<char> buffer(fen.begin(), fen.end());
  buffer.push_back('\0');
  char* parts[6];
  int count = 0;
  for (char *save = nullptr, *t = strtok_r(buffer.data(), " ", &save); t && count < 6;
       t = strtok_r(nullptr, " ", &save))
    parts[count++] = t;
  // The last two fields may be absent.
  if (count < 4) return false;
  const char* problem = nullptr;
  try {
    *board = parsing_from_fen_parts(parts, count, &problem);
  } catch (const FatalInput&) {
    return false;
  }
  return problem == nullptr;
}
