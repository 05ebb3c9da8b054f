/*
 * Converts between a board and the 32-byte training record, building numbers with shifts so that
 * the machine's byte order has no influence. packed_from_board writes piece codes from the lowest
 * occupied square to the highest, and packed_read must walk the same order, since a code's square
 * is known only from its place in that sequence. Reading yields FEN text rather than a board, and
 * checks the layout's ranges, not whether the position is legal.
 */
#include "selfplay/packed.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint8_t ROOK_WITH_RIGHT = 6;
constexpr uint8_t BLACK_CODE = 8;
constexpr uint8_t NO_EN_PASSANT = 64;

// The record's piece kinds by the board's piece codes (KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN).
constexpr uint8_t KIND_OF[6] = {5, 4, 3, 2, 1, 0};
constexpr char LETTER_OF[7] = {'p', 'n', 'b', 'r', 'q', 'k', 'r'};

}  // namespace

PackedPosition packed_from_board(const Board& board, int fullmove, int white_score,
                                 PackedResult result) {
  PackedPosition r{};
  const uint64_t occupied = board.sides[WHITE].occupied | board.sides[BLACK].occupied;
  const HistoryEntry& h = board.current();
  for (int i = 0; i < 8; i++) r.bytes[i] = static_cast<uint8_t>(occupied >> (8 * i));
  int index = 0;
  // The cap at 32 keeps index / 2 at most 15, so codes stay within bytes 8 to 23.
  for (uint64_t rest = occupied; rest && index < 32; rest &= rest - 1, index++) {
    const unsigned sq = static_cast<unsigned>(std::countr_zero(rest));
    const unsigned piece = board.piece_on[sq];
    uint8_t code = (piece == ROOK && (h.castling & bit(sq))) ? ROOK_WITH_RIGHT : KIND_OF[piece];
    if (board.sides[BLACK].occupied & bit(sq)) code |= BLACK_CODE;
    // Or-ing needs the record zeroed at the start. The sixth piece, index 5, goes to the high
    // nibble of byte 10.
    r.bytes[8 + index / 2] |= static_cast<uint8_t>(index % 2 ? code << 4 : code);
  }
  const uint8_t ep = h.en_passant ? static_cast<uint8_t>(lsb(h.en_passant)) : NO_EN_PASSANT;
  // Black to move with target e3 (square 20) gives 0x80 | 20 = 0x94.
  r.bytes[24] = static_cast<uint8_t>((board.to_move == BLACK ? 0x80 : 0) | ep);
  r.bytes[25] = static_cast<uint8_t>(std::clamp(board.halfmove_clock, 0, 255));
  const int move = std::clamp(fullmove, 0, 65535);
  r.bytes[26] = static_cast<uint8_t>(move);
  r.bytes[27] = static_cast<uint8_t>(move >> 8);
  const uint16_t score =
      static_cast<uint16_t>(static_cast<int16_t>(std::clamp(white_score, -32000, 32000)));
  r.bytes[28] = static_cast<uint8_t>(score);
  r.bytes[29] = static_cast<uint8_t>(score >> 8);
  // selfplay_game passes DRAWN for its records and overwrites this byte once the game has ended.
  r.bytes[30] = result;
  return r;
}

bool packed_read(const PackedPosition& record, UnpackedPosition* out) {
  const uint8_t* b = record.bytes;
  uint64_t occupied = 0;
  for (int i = 0; i < 8; i++) occupied |= static_cast<uint64_t>(b[i]) << (8 * i);
  // The piece count is checked before the loop below, which reads one nibble per set bit.
  if (std::popcount(occupied) > 32 || b[31] != 0 || b[30] > 2 || (b[24] & 0x7F) > 64) return false;
  char piece[64];
  std::fill(piece, piece + 64, 0);
  bool castle[64] = {};
  int index = 0;
  for (uint64_t rest = occupied; rest; rest &= rest - 1, index++) {
    const unsigned sq = static_cast<unsigned>(std::countr_zero(rest));
    const uint8_t code = (b[8 + index / 2] >> (index % 2 ? 4 : 0)) & 15;
    const uint8_t kind = code & 7;
    // Kind 7 would index past the end of LETTER_OF.
    if (kind > ROOK_WITH_RIGHT) return false;
    const char letter = LETTER_OF[kind];
    piece[sq] = code & BLACK_CODE ? letter : static_cast<char>(letter - 'a' + 'A');
    castle[sq] = kind == ROOK_WITH_RIGHT;
  }
  std::string fen;
  // FEN lists rank 8 first, while squares count up from a1.
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const char p = piece[rank * 8 + file];
      if (!p) {
        empty++;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += p;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += b[24] & 0x80 ? " b " : " w ";
  // Castling rooks as KQkq when they stand in the corners, by file letter otherwise.
  std::string rights;
  for (int color = 0; color < 2; color++) {
    const int home = color == 0 ? 0 : 56;
    const auto letter = [&](char c) { return color == 0 ? static_cast<char>(c - 'a' + 'A') : c; };
    // From the h file down, so that the king's side comes first, as in "KQ".
    for (int file = 7; file >= 0; file--) {
      if (!castle[home + file]) continue;
      if (file == 7)
        rights += letter('k');
      else if (file == 0)
        rights += letter('q');
      else
        rights += letter(static_cast<char>('a' + file));
    }
  }
  fen += rights.empty() ? "-" : rights;
  const unsigned ep = b[24] & 0x7F;
  fen += ' ';
  if (ep == NO_EN_PASSANT) {
    fen += '-';
  } else {
    // For square 20, 20 % 8 = 4 gives 'e' and 20 / 8 = 2 gives '3'.
    fen += static_cast<char>('a' + ep % 8);
    fen += static_cast<char>('1' + ep / 8);
  }
  fen += " " + std::to_string(b[25]) + " " + std::to_string(b[26] | (b[27] << 8));
  out->fen = fen;
  // The 16-bit casts bring back the sign: bytes 0x6A, 0xFF make 0xFF6A, read as -150.
  out->white_score = static_cast<int16_t>(static_cast<uint16_t>(b[28] | (b[29] << 8)));
  out->result = b[30];
  return true;
}
