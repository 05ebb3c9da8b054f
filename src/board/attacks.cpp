/*
 * Builds the attack tables that the inline functions of the header read. Order matters: the rays
 * come first, because both the relevant-square masks and the blocked-ray functions that supply the
 * lookup contents read them. Rook and bishop lookups then share one slot array, each square owning
 * a consecutive block whose size depends on its mask.
 */
#include "board/attacks.h"

// Filled by the initialiser below rather than built at compile time: as read-only data they
// made perft about 1% slower, by where they landed in memory.
SquareTable oracle_king_attacks;
SquareTable oracle_knight_attacks;
RayTable oracle_sliding_attacks;
// An entry takes 32 bytes with 64-bit pointers, so at this alignment none straddles a 64-byte
// boundary.
alignas(64) SliderLookup oracle_rook_lookup[64];
alignas(64) SliderLookup oracle_bishop_lookup[64];

namespace {

void fill_steps() {
  for (unsigned s = 0; s < 64; s++) {
    const Bitboard b = bit(s);
    // Shifts past either end of the board drop out, but sideways ones wrap to the opposite file,
    // so each group is masked by the file it could wrap onto. From h1 (square 7), b << 1 gives
    // square 8, a2, which NOT_A_FILE clears.
    oracle_king_attacks[s] = (b << 8) | (b >> 8) | (((b << 9) | (b >> 7) | (b << 1)) & NOT_A_FILE) |
                             (((b >> 9) | (b << 7) | (b >> 1)) & NOT_H_FILE);
    // Two-file jumps can wrap onto two files, hence the wider masks: 0xFC per rank clears files A
    // and B, 0x3F clears G and H. From g1 (6), b << 10 lands on 16, a3, and is removed.
    oracle_knight_attacks[s] = (((b << 17) | (b >> 15)) & NOT_A_FILE) |
                               (((b >> 17) | (b << 15)) & NOT_H_FILE) |
                               (((b << 10) | (b >> 6)) & 0xFCFCFCFCFCFCFCFCull) |
                               (((b >> 10) | (b << 6)) & 0x3F3F3F3F3F3F3F3Full);
  }
}

void fill_rays() {
  // File and rank steps, in the order of enum Direction; ray_attacks indexes the table by those
  // values.
  constexpr int DF[8] = {0, 1, 0, -1, 1, 1, -1, -1};
  constexpr int DR[8] = {1, 0, -1, 0, 1, -1, -1, 1};
  for (int s = 0; s < 64; s++) {
    for (int d = 0; d < 8; d++) {
      Bitboard ray = 0;
      for (int f = s % 8 + DF[d], r = s / 8 + DR[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
           f += DF[d], r += DR[d])
        ray |= bit(static_cast<unsigned>(r * 8 + f));
      // Rays off the edge stay empty, and ray_attacks depends on it: with no blocker its sentinel
      // picks square 63 or 0, whose ray in that direction is empty, so the XOR leaves the whole
      // ray.
      oracle_sliding_attacks[s][d] = ray;
    }
  }
}

// Multipliers that map every relevant occupancy of a square to its own slot (or to a slot of an
// occupancy with the same targets), with as many index bits as the mask has squares.
constexpr uint64_t ROOK_MAGIC[64] = {
    0x00800021c0081280ull, 0x0840021002482002ull, 0x5a00100882022040ull, 0x1080100004800802ull,
    0x2080080004008002ull, 0x0a00040600104811ull, 0x0480020000802100ull, 0x410001000080402aull,
    0x0002800082400020ull, 0x4868400020100040ull, 0x9082001080204204ull, 0x2004800801801000ull,
    0x0201000802041100ull, 0x0202000408020190ull, 0xd314000408010210ull, 0xc422800080204900ull,
    0x9100a28001400080ull, 0x0010810040002100ull, 0x1201010040102000ull, 0x0018008008100280ull,
    0x0002020004081021ull, 0xd000808004000200ull, 0x8405140042081021ull, 0x0920020004008041ull,
    0x002190248004c000ull, 0x0000200040005001ull, 0x2010001080200085ull, 0x0020100080080080ull,
    0x0448008080040008ull, 0x0202000200080410ull, 0x0092001200184409ull, 0x8480802080034d00ull,
    0x0800400022800090ull, 0x1030002000404001ull, 0x0020104101002001ull, 0x8100401202000822ull,
    0x1028800800800400ull, 0x0030800400800200ull, 0x000c811004000802ull, 0x0254040082000061ull,
    0x9801008000410020ull, 0x012020005008c001ull, 0xc90c200104410010ull, 0x0210000804004040ull,
    0x0c38020004004040ull, 0x2844010002004040ull, 0x9000100208040001ull, 0x4480008120420004ull,
    0x0080784002800080ull, 0x0410002000400040ull, 0x1006402001001100ull, 0x01050108a2100100ull,
    0x0084080005011100ull, 0x0812000400800280ull, 0x2020083110120400ull, 0x0000004081040200ull,
    0x1202401021890202ull, 0x2c02001500842442ull, 0x0002004008108022ull, 0x4004850010006009ull,
    0x0031001002080005ull, 0x0081000400020801ull, 0x0800104088220104ull, 0x4810002401084882ull,
};
constexpr uint64_t BISHOP_MAGIC[64] = {
    0x00a0410404918204ull, 0x2008012410820011ull, 0x0410210849014000ull, 0x0210909201000400ull,
    0x6804042010001010ull, 0x220e0104222000c0ull, 0x142c0202a2604200ull, 0x142280c446104001ull,
    0x080608104440a404ull, 0x2000100200842080ull, 0x0000100100411022ull, 0x0010040408804004ull,
    0x0840040420004002ull, 0x6000409004200610ull, 0x08000c0104022080ull, 0x811306028088098aull,
    0x1004402004040814ull, 0x023400081004c204ull, 0x2010000800404008ull, 0x8025030801410080ull,
    0x0002000420211020ull, 0x0802000020842000ull, 0x0818408108225050ull, 0x840b040421084200ull,
    0x8062aa4040080800ull, 0x4001042010040808ull, 0x0800481010082040ull, 0x0044004084090100ull,
    0x0001080405004002ull, 0x0010010000804110ull, 0x10010402244c0422ull, 0x00a2218002048081ull,
    0x0022602180048800ull, 0x80440202ea481000ull, 0x0000105002081080ull, 0x4004200800610104ull,
    0x8002100240140040ull, 0x0c082a0820041001ull, 0x10282820900304a0ull, 0x22c8010022030480ull,
    0x0004246208214000ull, 0x00204a0230242000ull, 0x020a010048000100ull, 0x0000244200800804ull,
    0x00082010a0822404ull, 0x0028101080200200ull, 0x480210410102c200ull, 0x822a640106000620ull,
    0x0014088405200408ull, 0x0062050088440000ull, 0x880c408058083000ull, 0x1406140020880410ull,
    0x4010004042920010ull, 0x8000610242820004ull, 0x00d0200818a48140ull, 0x0020981101042000ull,
    0x2001040d00880410ull, 0x0180010401040200ull, 0x0008200822011000ull, 0x000000c000420884ull,
    0x2101002440105100ull, 0x0020022004101081ull, 0x0400408208010100ull, 0x0040104082048020ull,
};

constexpr unsigned ROOK_DIRECTIONS[4] = {NORTH, EAST, SOUTH, WEST};
constexpr unsigned BISHOP_DIRECTIONS[4] = {NORTH_EAST, SOUTH_EAST, SOUTH_WEST, NORTH_WEST};

// The squares whose occupancy matters: each ray without its last square.
Bitboard relevant_squares(unsigned sq, const unsigned (&directions)[4]) {
  Bitboard m = 0;
  for (unsigned d : directions) {
    const Bitboard ray = oracle_sliding_attacks[sq][d];
    const bool rising = d == NORTH || d == EAST || d == NORTH_EAST || d == NORTH_WEST;
    // A piece on the last square hides nothing behind it. That square is the highest bit of a
    // rising ray and the lowest of a falling one; an empty ray is skipped because the bit scans
    // are undefined on zero.
    if (ray) m |= ray & ~bit(rising ? msb(ray) : lsb(ray));
  }
  return m;
}

// Sums of 2^(mask squares) over the board. Rooks: 4 corners of 4096, 24 other edge squares of 2048
// and 36 inner squares of 1024 make 102400.
constexpr int ROOK_SLOTS = 102400, BISHOP_SLOTS = 5248;
Bitboard slider_table[ROOK_SLOTS + BISHOP_SLOTS];

// `next` is a reference, so the bishop call carries on where the rook call stopped.
void fill(SliderLookup* lookup, const uint64_t* magic, const unsigned (&directions)[4],
          Bitboard (*rays)(unsigned, Bitboard), Bitboard*& next) {
  for (unsigned sq = 0; sq < 64; sq++) {
    SliderLookup& l = lookup[sq];
    l.mask = relevant_squares(sq, directions);
    l.magic = magic[sq];
    // Keeps as many top bits of the product as the mask has squares: a rook on a1 has 12, so the
    // shift is 52 and the index runs to 4095.
    l.shift = 64 - static_cast<unsigned>(popcount(l.mask));
    l.table = next;
    // Every subset of the mask, by the carry-rippler walk.
    Bitboard subset = 0;
    do {
      // The index must match the one in slider_attacks. Subsets that share a slot have equal
      // targets, so overwriting is harmless.
      next[(subset * l.magic) >> l.shift] = rays(sq, subset);
      // Steps to the next larger subset: mask 0b101 gives 0, 1, 4, 5, then 0 again, which ends the
      // loop. Testing at the bottom lets the empty subset be stored too.
      subset = (subset - l.mask) & l.mask;
    } while (subset);
    next += Bitboard{1} << (64 - l.shift);
  }
}

// Before every ordinary static initialiser (priority 101 comes first), so that even a Board
// read from FEN during start-up finds the tables ready. The lookups are built from the rays;
// nothing here reads another file's table.
struct AttackTablesInit {
  AttackTablesInit() {
    fill_steps();
    fill_rays();
    Bitboard* next = slider_table;
    fill(oracle_rook_lookup, ROOK_MAGIC, ROOK_DIRECTIONS, rook_rays, next);
    fill(oracle_bishop_lookup, BISHOP_MAGIC, BISHOP_DIRECTIONS, bishop_rays, next);
  }
};
// The tables are plain data, zeroed before any initialiser runs. Giving one a dynamic initialiser
// of its own could overwrite what this object stored.
AttackTablesInit attack_tables_init __attribute__((init_priority(101)));

}  // namespace
