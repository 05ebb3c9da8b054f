/*
 * Converts between UCI move text and the packed move word, and prints the bestmove line. The
 * reader checks the length but not whether the move is legal or even fits a position, so callers
 * must match the word against generated moves.
 */
#include "board/movetext.h"

#include <cstdio>
#include <cstring>

#include "board/output.h"
#include "board/require.h"

namespace {

unsigned square_value(const char* t) {
  const unsigned file = (t[0] >= 'a' && t[0] <= 'h') ? static_cast<unsigned>(t[0] - 'a') : 8;
  const unsigned rank = (t[1] >= '1' && t[1] <= '8') ? 8u * static_cast<unsigned>(t[1] - '1') : 64;
  return file + rank;
}

}  // namespace

Move parsing_move_from_uci(const char* text) {
  const size_t len = strlen(text);
  require(len >= 4, "illegal uci move: %s", text);
  const unsigned from = square_value(text), to = square_value(text + 2);
  // For "e2e4", from is 12 and to is 28, so the word is 12 + 28 * 64 = 1804. A promotion adds its
  // piece code times 4096: "e7e8q" gives 3892 + 4096 = 7988.
  unsigned word = ((from & 255u) | ((to & 255u) << 6)) & 0xFFFFu;
  if (len == 5) {
    // Some GUIs and scripts write the promotion letter in upper case.
    const char letter =
        text[4] >= 'A' && text[4] <= 'Z' ? static_cast<char>(text[4] - 'A' + 'a') : text[4];
    switch (letter) {
      case 'q':
        word += 4096;
        break;
      case 'r':
        word += 8192;
        break;
      case 'b':
        word += 12288;
        break;
      case 'n':
        word += 16384;
        break;
      case 'p':
        word += 20480;
        break;
      case 'k':
        break;
      default:
        // An unknown letter gives code 6, which is no piece to promote to, so the word differs
        // from that of the plain four-character move.
        word += 24576;
        break;
    }
  }
  return static_cast<Move>(word & 0xFFFFu);
}

char* parsing_move_to_text(Move move, char* out) {
  char* o = out;
  *o++ = static_cast<char>('a' + move_from(move) % 8);
  *o++ = static_cast<char>('1' + move_from(move) / 8);
  *o++ = static_cast<char>('a' + move_to(move) % 8);
  *o++ = static_cast<char>('1' + move_to(move) / 8);
  const unsigned promo = move_promo(move);
  if (promo >= 1 && promo <= 5) *o++ = "?qrbnp"[promo];
  *o = '\0';
  return out;
}

// For the word 0 the buffer stays untouched, so callers must use the returned pointer and not
// `out`.
const char* parsing_move_or_none_to_text(Move move, char* out) {
  return move == MOVE_NONE ? "none" : parsing_move_to_text(move, out);
}

void parsing_printmove(OutputText& out, Move move) {
  char text[MOVE_TEXT_ROOM];
  out.text(parsing_move_to_text(move, text));
}

void parsing_printbestmove(Move move, Move ponder) {
  char text[MOVE_TEXT_ROOM];
  if (move == MOVE_NONE) {
    output_printf("bestmove none\n");
  } else if (ponder == MOVE_NONE) {
    output_printf("bestmove %s\n", parsing_move_to_text(move, text));
  } else {
    // Both texts are arguments of one call, so each needs its own buffer.
    char reply[MOVE_TEXT_ROOM];
    output_printf("bestmove %s ponder %s\n", parsing_move_to_text(move, text),
                  parsing_move_to_text(ponder, reply));
  }
}
