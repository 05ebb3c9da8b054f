#include "eval/tables.h"

Bitboard oracle_king_pawn_shield[64];

void eval_build_king_pawn_shield() {
  auto at = [](int f, int r) -> Bitboard {
    return (f >= 0 && f < 8 && r >= 1 && r <= 8) ? bit(static_cast<unsigned>((r - 1) * 8 + f)) : 0;
  };
  for (int s = 0; s < 64; s++) {
    const int f = s % 8, r = s / 8 + 1;
    Bitboard m = at(f - 1, r) | at(f + 1, r);
    if (r <= 4) {
      m |= at(f - 1, r + 1) | at(f, r + 1) | at(f + 1, r + 1);
      if (r == 1) m |= at(f, 3);
    } else {
      m |= at(f - 1, r - 1) | at(f, r - 1) | at(f + 1, r - 1);
      if (r >= 6) m |= at(f, r - 2);
    }
    oracle_king_pawn_shield[s] = m;
  }
}

namespace {

// Built before every ordinary static initialiser (priority 101 comes first); it reads no other
// table, so its place among the other start-up tables does not matter.
struct ShieldInit {
  ShieldInit() { eval_build_king_pawn_shield(); }
};
ShieldInit shield_init __attribute__((init_priority(101)));

}  // namespace
