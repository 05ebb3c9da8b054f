#include "board/keys.h"

#include <random>

uint64_t hashes[832];

namespace {

// The fixed generator start makes every key the same in every run. Slots that stand for
// nothing (castling off the home ranks, en passant off the third and sixth ranks) stay 0.
void draw_keys() {
  std::mt19937_64 generator(739273347075ull);
  std::uniform_int_distribution<uint64_t> distribution;
  for (auto& h : hashes) h = 0;
  for (int i = 0; i < 768; i++) hashes[i] = distribution(generator);
  for (int i : {768, 775, 824, 831}) hashes[i] = distribution(generator);
  for (int i = 784; i <= 791; i++) hashes[i] = distribution(generator);
  for (int i = 808; i <= 815; i++) hashes[i] = distribution(generator);
  hashes[817] = distribution(generator);
  // Chess960 rights on the inner home squares, drawn last so that the numbers above stay.
  for (int i : {769, 770, 771, 772, 773, 774, 825, 826, 827, 828, 829, 830})
    hashes[i] = distribution(generator);
}

// Before every ordinary static initialiser (priority 101 comes first), so that even a Board
// read from FEN during start-up gets its key. It reads no other table.
struct KeysInit {
  KeysInit() { draw_keys(); }
};
KeysInit keys_init __attribute__((init_priority(101)));

}  // namespace

uint64_t compute_key(const Board& board) {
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
