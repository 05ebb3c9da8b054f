// The training record: 32 bytes per position, the packed board layout that open trainers read
// ("marlinformat"), all numbers little endian.
//   bytes  0-7   u64 occupancy: bit i set when square i holds a piece (a1 = 0, b1 = 1, ..., h8 =
//   63) bytes  8-23  32 four-bit piece codes, one per occupied square in increasing square order;
//                code i in byte 8 + i/2, the low nibble for even i, the high one for odd i;
//                unused nibbles 0. Code = kind (0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen,
//                5 king, 6 a rook that still has its castling right) + 8 for a black piece
//   byte  24     bit 7 set when black is to move; bits 0-6 the en passant target square, 64
//                for none
//   byte  25     u8 halfmove clock (255 at most)
//   bytes 26-27  u16 fullmove number
//   bytes 28-29  i16 score in centipawns for white (clamped to +-32000)
//   byte  30     u8 the game's result for white: 0 black won, 1 draw, 2 white won
//   byte  31     0
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"

constexpr int PACKED_SIZE = 32;

struct PackedPosition {
  uint8_t bytes[PACKED_SIZE];
};
static_assert(sizeof(PackedPosition) == PACKED_SIZE);

enum PackedResult : uint8_t { BLACK_WON = 0, DRAWN = 1, WHITE_WON = 2 };

PackedPosition packed_from_board(const Board& board, int fullmove, int white_score,
                                 PackedResult result);

// The record read back: its position as FEN text (with both counters), its score and result.
// False when the record cannot come from packed_from_board (too many pieces, a code out of
// range, an en passant square past 64, byte 31 not 0, a result past 2).
struct UnpackedPosition {
  std::string fen;
  int white_score;
  int result;
};
bool packed_read(const PackedPosition& record, UnpackedPosition* out);
