/*
 * Fills the king, knight and ray tables and the key numbers, and computes a position's key from
 * scratch. The attack tables hold zeros until oracle_init_tables has run, so it must come before
 * any lookup in them.
 */
#include "board/oracle.h"

#include <random>

#include "eval/tables.h"

Bitboard oracle_king_attacks[64];
Bitboard oracle_knight_attacks[64];
Bitboard oracle_sliding_attacks[64][8];
uint64_t hashes[832];

void oracle_init_steps() {
  for (unsigned s = 0; s < 64; s++) {
    const Bitboard b = bit(s);
    // Shifts that move one file east can wrap from h to a, and those going west from a to h: h1
    // (7) << 1 is a2 (8). The file masks clear these.
    oracle_king_attacks[s] = (b << 8) | (b >> 8) | (((b << 9) | (b >> 7) | (b << 1)) & NOT_A_FILE) |
                             (((b >> 9) | (b << 7) | (b >> 1)) & NOT_H_FILE);
    // Two-file jumps can wrap onto two files, so their masks clear a and b, or g and h.
    oracle_knight_attacks[s] = (((b << 17) | (b >> 15)) & NOT_A_FILE) |
                               (((b >> 17) | (b << 15)) & NOT_H_FILE) |
                               (((b << 10) | (b >> 6)) & 0xFCFCFCFCFCFCFCFCull) |
                               (((b >> 10) | (b << 6)) & 0x3F3F3F3F3F3F3F3Full);
  }
}

void oracle_init_rays_and_keys() {
  // Directions 0 to 3 are north, east, south and west; 4 to 7 are north-east, south-east,
  // south-west and north-west. Rays leave out the start square and run to the edge, ignoring
  // blockers.
  static constexpr int DF[8] = {0, 1, 0, -1, 1, 1, -1, -1};
  static constexpr int DR[8] = {1, 0, -1, 0, 1, -1, -1, 1};
  for (int s = 0; s < 64; s++) {
    for (int d = 0; d < 8; d++) {
      Bitboard ray = 0;
      int f = s % 8 + DF[d], r = s / 8 + DR[d];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        ray |= bit(static_cast<unsigned>(r * 8 + f));
        f += DF[d];
        r += DR[d];
      }
      oracle_sliding_attacks[s][d] = ray;
    }
  }

  // Each number depends on how many were drawn before it, so a new draw belongs at the end.
  std::mt19937_64 generator(739273347075ull);
  std::uniform_int_distribution<uint64_t> distribution;
  for (auto& h : hashes) h = 0;
  for (int i = 0; i < 768; i++) hashes[i] = distribution(generator);
  for (int i : {768, 775, 824, 831}) hashes[i] = distribution(generator);
  // Offsets 16 to 23 and 40 to 47 from 768 are the third and sixth ranks, so en-passant and
  // castling numbers can share one base.
  for (int i = 784; i <= 791; i++) hashes[i] = distribution(generator);
  for (int i = 808; i <= 815; i++) hashes[i] = distribution(generator);
  hashes[817] = distribution(generator);
  // Chess960 rights on the inner home squares, drawn last so that the numbers above stay.
  for (int i : {769, 770, 771, 772, 773, 774, 825, 826, 827, 828, 829, 830})
    hashes[i] = distribution(generator);
}

uint64_t oracle_compute_key(const Board& board) {
  uint64_t k = 0;
  for (unsigned c = 0; c < 2; c++)
    for (unsigned p = 0; p < 6; p++)
      for (Bitboard b = board.sides[c].pieces[p]; b; b &= b - 1) k ^= piece_key(c, p, lsb(b));
  const HistoryEntry& h = board.current();
  for (Bitboard b = h.castling; b; b &= b - 1) k ^= hashes[HASH_CASTLE + lsb(b)];
  if (h.en_passant) k ^= hashes[HASH_EN_PASSANT + lsb(h.en_passant)];
  if (board.to_move == BLACK) k ^= hashes[HASH_BLACK_TO_MOVE];
  return k;
}

void oracle_init_tables() {
  oracle_init_steps();
  eval_build_king_pawn_shield();
  oracle_init_rays_and_keys();
}
