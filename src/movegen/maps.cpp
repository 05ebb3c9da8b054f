/*
 * Builds the slider lookup tables at start-up and, on each call of makemove_genmaps, derives both
 * sides' occupancy, attack union and attack list from their piece bitboards. At start-up, fill
 * walks the rays with trace for each square and relevant occupancy and stores the result in one
 * shared table. Later a slider's targets come from a multiplication, a shift and a read. Both
 * occupancies must be ready before either side's attacks are computed, since sliders are stopped
 * by pieces of both colours.
 */
#include "movegen/maps.h"

#include "board/oracle.h"

alignas(64) SliderLookup movegen_rook_lookup[64];
alignas(64) SliderLookup movegen_bishop_lookup[64];

namespace {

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

// Each step is a file change followed by a rank change.
constexpr int ROOK_STEPS[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

// Squares reached from `sq` stepping until a piece of `occ` (included) or the edge. With
// `inner`, the last square before the edge is left out: its occupancy never matters.
Bitboard trace(unsigned sq, Bitboard occ, const int (&steps)[4][2], bool inner) {
  Bitboard r = 0;
  for (const auto& step : steps) {
    int f = static_cast<int>(sq % 8) + step[0], k = static_cast<int>(sq / 8) + step[1];
    while (f >= 0 && f < 8 && k >= 0 && k < 8) {
      const int nf = f + step[0], nk = k + step[1];
      // For a rook on a1 this keeps b1 to g1 and a2 to a7, 12 squares. A piece on h1 or a8 would
      // not change where the ray ends.
      if (inner && !(nf >= 0 && nf < 8 && nk >= 0 && nk < 8)) break;
      const Bitboard b = bit(static_cast<unsigned>(k * 8 + f));
      r |= b;
      // The blocker's square is added before stopping, whatever its colour, so the targets include
      // own pieces that are defended.
      if (occ & b) break;
      f = nf;
      k = nk;
    }
  }
  return r;
}

// These are the sums of 2 to the number of mask squares. For rooks that is 4 corners of 4096, 24
// other edge squares of 2048 and 36 inner squares of 1024: 102400.
constexpr int ROOK_SLOTS = 102400, BISHOP_SLOTS = 5248;
Bitboard slider_table[ROOK_SLOTS + BISHOP_SLOTS];

void fill(SliderLookup* lookup, const uint64_t* magic, const int (&steps)[4][2], Bitboard*& next) {
  for (unsigned sq = 0; sq < 64; sq++) {
    SliderLookup& l = lookup[sq];
    l.mask = trace(sq, 0, steps, true);
    l.magic = magic[sq];
    // The shift keeps as many top bits as the mask has squares: 12 for a rook on a1, so a shift of
    // 52 and indexes 0 to 4095.
    l.shift = 64 - static_cast<unsigned>(popcount(l.mask));
    l.table = next;
    // Every subset of the mask, by the carry-rippler walk.
    Bitboard subset = 0;
    // The body runs first because the empty subset needs a slot too, and the walk ends on
    // returning to zero. Unsigned wrap-around drives it: a mask of binary 101 gives 000, 001, 100,
    // 101, then 000.
    do {
      next[(subset * l.magic) >> l.shift] = trace(sq, subset, steps, false);
      subset = (subset - l.mask) & l.mask;
    } while (subset);
    // Moves past this square's slots. The pointer is passed by reference, so the bishop tables
    // begin where the rook tables end.
    next += Bitboard{1} << (64 - l.shift);
  }
}

// Filled before every ordinary static initialiser, so that even a Board read from FEN during
// start-up finds them ready.
struct SliderTablesInit {
  SliderTablesInit() {
    Bitboard* next = slider_table;
    fill(movegen_rook_lookup, ROOK_MAGIC, ROOK_STEPS, next);
    fill(movegen_bishop_lookup, BISHOP_MAGIC, BISHOP_STEPS, next);
  }
};
// Filling reads only constants from this file, so it depends on no other start-up table.
SliderTablesInit slider_tables_init __attribute__((init_priority(101)));

template <unsigned color>
inline void side_maps(Board* board, Bitboard all) {
  Side& side = board->sides[color];
  const Bitboard pawns = side.pieces[PAWN];
  Bitboard west, east;
  // A shift can carry a pawn round the board edge: a white pawn on a2 (8) shifted by 7 lands on h2
  // (15). The file masks drop such squares.
  if constexpr (color == WHITE) {
    west = (pawns << 7) & NOT_H_FILE;
    east = (pawns << 9) & NOT_A_FILE;
  } else {
    west = (pawns >> 9) & NOT_H_FILE;
    east = (pawns >> 7) & NOT_A_FILE;
  }
  // The order of entries matters: makemove_make reads entries 1 and 2 as pawn attacks. That holds
  // with exactly one king, and because both pawn entries are written even when empty.
  AttackEntry* entry = side.attack_list;
  Bitboard attacks = west | east;

  for (Bitboard b = side.pieces[KING]; b; b &= b - 1) {
    const Bitboard t = oracle_king_attacks[lsb(b)];
    *entry++ = {KING, t};
    attacks |= t;
  }
  *entry++ = {PAWN, west};
  *entry++ = {PAWN, east};

  // Sliders see through the enemy king, so it cannot step back along a checking line.
  const Bitboard occ = all ^ board->sides[color ^ 1].pieces[KING];
  // With a white rook on e1 and the black king on e4, the targets run on to e5 and beyond while
  // nothing else blocks.
  for (Bitboard b = side.pieces[QUEEN]; b; b &= b - 1) {
    const Bitboard t = movegen_queen_attacks(lsb(b), occ);
    *entry++ = {QUEEN, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[ROOK]; b; b &= b - 1) {
    const Bitboard t = movegen_rook_attacks(lsb(b), occ);
    *entry++ = {ROOK, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[BISHOP]; b; b &= b - 1) {
    const Bitboard t = movegen_bishop_attacks(lsb(b), occ);
    *entry++ = {BISHOP, t};
    attacks |= t;
  }
  for (Bitboard b = side.pieces[KNIGHT]; b; b &= b - 1) {
    const Bitboard t = oracle_knight_attacks[lsb(b)];
    *entry++ = {KNIGHT, t};
    attacks |= t;
  }
  // Entries past this count are not cleared and may be left from an earlier call, so readers must
  // stop at the count.
  side.attack_count = static_cast<uint8_t>(entry - side.attack_list);
  side.attacks = attacks;
}

inline Bitboard union_of(const Side& s) {
  return s.pieces[0] | s.pieces[1] | s.pieces[2] | s.pieces[3] | s.pieces[4] | s.pieces[5];
}

}  // namespace

// Reads nothing but the piece bitboards, so it may be called at any time they are right, and
// repeating it changes nothing.
void makemove_genmaps(Board* board) {
  Side& w = board->sides[WHITE];
  Side& b = board->sides[BLACK];
  w.occupied = union_of(w);
  b.occupied = union_of(b);
  const Bitboard all = w.occupied | b.occupied;
  side_maps<WHITE>(board, all);
  side_maps<BLACK>(board, all);
}
