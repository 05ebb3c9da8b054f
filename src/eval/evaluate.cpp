#include "eval/evaluate.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "board/attacks.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace {

constexpr Bitboard CENTRAL_BLOCK = 0x00003C3C3C3C0000ull;  // c3..f6
constexpr Bitboard CENTRE = 0x0000001818000000ull;         // d4, e4, d5, e5
constexpr Bitboard CORNERS = 0x8100000000000081ull;

constexpr int SHIELD_VALUE[5] = {-40, -20, 0, 10, 15};
constexpr int OPEN_FILE_VALUE[3] = {-20, -10, 0};

// Bishops and knights are worth the same as victims, so they share one popcount.
constexpr bool minor_victims_equal() {
  for (const auto& row : THREAT_TABLE)
    if (row[BISHOP] != row[KNIGHT]) return false;
  return true;
}
static_assert(minor_victims_equal());

inline Bitboard north_fill(Bitboard b) {
  b |= b << 8;
  b |= b << 16;
  return b | (b << 32);
}
inline Bitboard south_fill(Bitboard b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | (b >> 32);
}
inline Bitboard east_west(Bitboard b) { return ((b << 1) & NOT_A_FILE) | ((b >> 1) & NOT_H_FILE); }

// The squares 1 to 6 ranks beyond `b` in the pawn's direction of travel.
inline Bitboard north_1_to_6(Bitboard b) {
  const Bitboard one_two = (b << 8) | (b << 16);
  return one_two | (one_two << 16) | (one_two << 32);
}
inline Bitboard south_1_to_6(Bitboard b) {
  const Bitboard one_two = (b >> 8) | (b >> 16);
  return one_two | (one_two >> 16) | (one_two >> 32);
}

// King attack set from entry 0 of the list; empty if that entry is not a king (no king on
// the board, which the FEN reader refuses, keeps the evaluation defined all the same).
inline Bitboard king_targets(const Side& s) {
  const AttackEntry& e = s.attack_list[0];
  return e.targets & (Bitboard{0} - static_cast<Bitboard>(e.piece == KING));
}

// The capture squares of all the side's pawns: the two pawn entries after the king's.
inline Bitboard pawn_captures(const Side& s) {
  const AttackEntry* p = s.attack_list + (s.pieces[KING] != 0);
  return p[0].targets | p[1].targets;
}

// What one side's attack list is scored against. An empty square counts once, twice in the
// central block and three times in the centre; as two bit planes that is weight 1 on the
// empty squares outside the block and on the empty centre, weight 2 on the empty block.
struct Targets {
  Bitboard free_once, free_twice;
  Bitboard queens, rooks, minors, pawns;  // the enemy's
  Bitboard own_zone, enemy_zone;
};

// Bishops and knights weigh the same as attackers too, so they form one run of the list.
constexpr bool minor_attackers_equal() {
  for (unsigned v = 0; v < 6; v++)
    if (THREAT_TABLE[BISHOP][v] != THREAT_TABLE[KNIGHT][v]) return false;
  return ACTIVITYVALUE[BISHOP] == ACTIVITYVALUE[KNIGHT];
}
static_assert(minor_attackers_equal());

struct ListSums {
  int activity = 0, threats = 0, defence = 0, attack = 0;
};

#if defined(__AVX2__)

// The four masks that do not depend on the victim (free once, free twice, own zone, enemy
// zone) are counted in the vector unit, byte by byte, while the scalar unit counts the
// victims. The masks are kept split into the low and the high nibble of every byte, ready for
// the nibble table, so that masking and splitting an attack set take three operations.
struct SquareCounts {
  __m256i low_nibbles, high_nibbles;
  __m256i sums = _mm256_setzero_si256();  // 16-bit, four per mask
};

inline SquareCounts square_counts(const Targets& t) {
  const __m256i masks =
      _mm256_setr_epi64x(static_cast<long long>(t.free_once), static_cast<long long>(t.free_twice),
                         static_cast<long long>(t.own_zone), static_cast<long long>(t.enemy_zone));
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  return {_mm256_and_si256(masks, nibble), _mm256_and_si256(_mm256_srli_epi16(masks, 4), nibble)};
}

// Bit count of every byte of `a` within the masks.
inline __m256i byte_counts(__m256i a, const SquareCounts& c) {
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2,
                                         1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(a, c.low_nibbles));
  const __m256i hi =
      _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(a, 4), c.high_nibbles));
  return _mm256_add_epi8(lo, hi);
}

template <unsigned code>
inline void count_squares(Bitboard a, SquareCounts& c) {
  constexpr long long BYTES = 0x0101010101010101ll;
  const __m256i weights = _mm256_setr_epi64x(ACTIVITYVALUE[code] * BYTES,
                                             2 * ACTIVITYVALUE[code] * BYTES, BYTES, BYTES);
  const __m256i counts = byte_counts(_mm256_set1_epi64x(static_cast<long long>(a)), c);
  c.sums = _mm256_add_epi16(c.sums, _mm256_maddubs_epi16(counts, weights));
}

// Both sides' counts in one reduction: White's and Black's activity, defence and attack.
inline void add_square_counts(const SquareCounts& w, const SquareCounts& b, ListSums& w_sums,
                              ListSums& b_sums) {
  const __m256i ones = _mm256_set1_epi16(1);
  // Low half: White's two activity lanes, Black's two; high half: White's and Black's zones.
  alignas(32) int32_t s[8];
  _mm256_store_si256(
      reinterpret_cast<__m256i*>(s),
      _mm256_hadd_epi32(_mm256_madd_epi16(w.sums, ones), _mm256_madd_epi16(b.sums, ones)));
  w_sums.activity += s[0] + s[1];
  b_sums.activity += s[2] + s[3];
  w_sums.defence += s[4];
  w_sums.attack += s[5];
  b_sums.defence += s[6];
  b_sums.attack += s[7];
}

inline void add_square_counts(const SquareCounts& c, ListSums& sums) {
  alignas(32) int32_t s[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(s),
                     _mm256_madd_epi16(c.sums, _mm256_set1_epi16(1)));
  sums.activity += s[0] + s[1] + s[2] + s[3];
  sums.defence += s[4] + s[5];
  sums.attack += s[6] + s[7];
}

#else

struct SquareCounts {
  Bitboard free_once, free_twice, own_zone, enemy_zone;
  int activity = 0, defence = 0, attack = 0;
};

inline SquareCounts square_counts(const Targets& t) {
  return {t.free_once, t.free_twice, t.own_zone, t.enemy_zone};
}

template <unsigned code>
inline void count_squares(Bitboard a, SquareCounts& c) {
  c.activity += ACTIVITYVALUE[code] * (popcount(a & c.free_once) + 2 * popcount(a & c.free_twice));
  c.defence += popcount(a & c.own_zone);
  c.attack += popcount(a & c.enemy_zone);
}

inline void add_square_counts(const SquareCounts& c, ListSums& sums) {
  sums.activity += c.activity;
  sums.defence += c.defence;
  sums.attack += c.attack;
}

inline void add_square_counts(const SquareCounts& w, const SquareCounts& b, ListSums& w_sums,
                              ListSums& b_sums) {
  add_square_counts(w, w_sums);
  add_square_counts(b, b_sums);
}

#endif

// Adds the entries [e, end), all of piece code `code`: plain victim counts in the loop, the
// code's weights once after it. Victims the code does not score against are not counted.
template <unsigned code>
inline void add_run(const AttackEntry* e, const AttackEntry* end, const Targets& t,
                    SquareCounts& squares, ListSums& sums) {
  constexpr const int16_t* w = THREAT_TABLE[code];
  int queens = 0, rooks = 0, minors = 0, pawns = 0;
  for (; e < end; e++) {
    const Bitboard a = e->targets;
    count_squares<code>(a, squares);
    if constexpr (w[QUEEN] != 0) queens += popcount(a & t.queens);
    if constexpr (w[ROOK] != 0) rooks += popcount(a & t.rooks);
    if constexpr (w[BISHOP] != 0) minors += popcount(a & t.minors);
    if constexpr (w[PAWN] != 0) pawns += popcount(a & t.pawns);
  }
  sums.threats += w[QUEEN] * queens + w[ROOK] * rooks + w[BISHOP] * minors + w[PAWN] * pawns;
}

// Threats of one side's attack list, with its activity and king-zone hits left in `squares`.
// The list holds the king, the two pawn entries, then queens, rooks, bishops and knights, so
// each run's length follows from the piece counts. No sum can reach 16 bits (at most 18
// entries of 64 squares), so the 16-bit running sums never wrap and the order of adding does
// not matter.
[[gnu::always_inline]] inline int scan_runs(const Side& own, const Side& enemy, Bitboard empty,
                                            Bitboard own_zone, Bitboard enemy_zone,
                                            SquareCounts& squares) {
  const Targets t{(empty & ~CENTRAL_BLOCK) | (empty & CENTRE),
                  empty & CENTRAL_BLOCK,
                  enemy.pieces[QUEEN],
                  enemy.pieces[ROOK],
                  enemy.pieces[BISHOP] | enemy.pieces[KNIGHT],
                  enemy.pieces[PAWN],
                  own_zone,
                  enemy_zone};
  ListSums sums;
  squares = square_counts(t);
  const AttackEntry* e = own.attack_list;
  const AttackEntry* const pawns = e + (own.pieces[KING] != 0);  // one king in every position
  const AttackEntry* const queens = pawns + 2;                   // the reader accepts
  const AttackEntry* const rooks = queens + popcount(own.pieces[QUEEN]);
  const AttackEntry* const minors = rooks + popcount(own.pieces[ROOK]);
  if (pawns != e) add_run<KING>(e, e + 1, t, squares, sums);
  add_run<PAWN>(pawns, pawns + 2, t, squares, sums);
  add_run<QUEEN>(queens, rooks, t, squares, sums);
  add_run<ROOK>(rooks, minors, t, squares, sums);
  add_run<BISHOP>(minors, own.attack_list + own.attack_count, t, squares, sums);
  return sums.threats;
}

// Activity, threats and king-zone hits of one side's attack list.
[[gnu::always_inline]] inline void scan_attack_list(const Side& own, const Side& enemy,
                                                    Bitboard empty, Bitboard own_zone,
                                                    Bitboard enemy_zone, EvalSideTerms& out) {
  SquareCounts squares;
  ListSums sums;
  sums.threats = scan_runs(own, enemy, empty, own_zone, enemy_zone, squares);
  add_square_counts(squares, sums);
  out.activity = static_cast<int16_t>(sums.activity);
  out.threats = static_cast<int16_t>(sums.threats);
  out.king_defence = sums.defence;
  out.king_attack = sums.attack;
}

inline int danger_penalty(int danger) { return danger > 0 ? danger * danger : -(-danger / 2); }

inline EvalTerms collect_terms(const Board* board) {
  EvalTerms t;
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];
  EvalSideTerms& tw = t.side[WHITE];
  EvalSideTerms& tb = t.side[BLACK];

  tw.material = w.material;
  tb.material = b.material;
  t.material = adjust_for_drawish_endgames(w.material, b.material,
                                           static_cast<int16_t>(w.material - b.material));
  tw.psqt_mg = w.psqt_mg;
  tw.psqt_eg = w.psqt_eg;
  tb.psqt_mg = b.psqt_mg;
  tb.psqt_eg = b.psqt_eg;

  const Bitboard empty = ~(w.occupied | b.occupied);
  const Bitboard wk = w.pieces[KING], bk = b.pieces[KING];
  const Bitboard wk_targets = king_targets(w), bk_targets = king_targets(b);
  const Bitboard w_zone = wk | wk_targets, b_zone = bk | bk_targets;
  scan_attack_list(w, b, empty, w_zone, b_zone, tw);
  scan_attack_list(b, w, empty, b_zone, w_zone, tb);

  // The sentinel keeps a missing king from reaching a bit scan of zero.
  const unsigned wsq = msb(wk | 1), bsq = msb(bk | 1);
  const Bitboard wp = w.pieces[PAWN], bp = b.pieces[PAWN], pawns = wp | bp;

  tw.shield_count = popcount(wp & oracle_king_pawn_shield[wsq]) + ((wk & CORNERS) != 0) +
                    popcount((w.pieces[BISHOP] | w.pieces[KNIGHT]) & wk_targets);
  tb.shield_count = popcount(bp & oracle_king_pawn_shield[bsq]) + ((bk & CORNERS) != 0) +
                    popcount((b.pieces[BISHOP] | b.pieces[KNIGHT]) & bk_targets);
  tw.shield = SHIELD_VALUE[tw.shield_count < 4 ? tw.shield_count : 4];
  tb.shield = SHIELD_VALUE[tb.shield_count < 4 ? tb.shield_count : 4];

  const int w_n1 = tw.shield_count - 1, b_n1 = tb.shield_count - 1;
  tw.danger_penalty = danger_penalty(2 * tb.king_attack + 10 - tw.king_defence - w_n1 * w_n1);
  tb.danger_penalty = danger_penalty(2 * tw.king_attack + 10 - tb.king_defence - b_n1 * b_n1);

  const int w_file = popcount(pawns & oracle_sliding_attacks[wsq][NORTH]);
  const int b_file = popcount(pawns & oracle_sliding_attacks[bsq][SOUTH]);
  tw.open_file = OPEN_FILE_VALUE[w_file < 2 ? w_file : 2];
  tb.open_file = OPEN_FILE_VALUE[b_file < 2 ? b_file : 2];

  const Bitboard w_caps = pawn_captures(w), b_caps = pawn_captures(b);
  tw.protected_pawns = popcount(wp & w_caps);
  tb.protected_pawns = popcount(bp & b_caps);

  const Bitboard w_front = north_fill(wp << 8), w_rear = south_fill(wp >> 8);
  const Bitboard b_front = south_fill(bp >> 8), b_rear = north_fill(bp << 8);
  const Bitboard w_passed = wp & ~(b_front | east_west(b_front));
  const Bitboard b_passed = bp & ~(w_front | east_west(w_front));
  tw.passers = popcount(w_passed) + popcount(w_passed & w_caps);
  tb.passers = popcount(b_passed) + popcount(b_passed & b_caps);

  tw.doubled = popcount(wp & (w_front | w_rear));
  tb.doubled = popcount(bp & (b_front | b_rear));

  tw.isolated = popcount(wp & ~east_west(w_front | w_rear | wp));
  tb.isolated = popcount(bp & ~east_west(b_front | b_rear | bp));

  tw.backward = popcount(wp & ((b_caps & ~north_1_to_6(w_caps)) >> 8));
  tb.backward = popcount(bp & ((w_caps & ~south_1_to_6(b_caps)) << 8));

  tw.bishop_pair = popcount(w.pieces[BISHOP]) >= 2;
  tb.bishop_pair = popcount(b.pieces[BISHOP]) >= 2;
  tw.rook_pair = popcount(w.pieces[ROOK]) >= 2;
  tb.rook_pair = popcount(b.pieces[ROOK]) >= 2;

  t.phase = static_cast<uint8_t>(w.phase + b.phase);
  return t;
}

inline int16_t white_score(const EvalTerms& t) {
  const EvalSideTerms& w = t.side[WHITE];
  const EvalSideTerms& b = t.side[BLACK];
  const int at = (w.threats - b.threats) + static_cast<int16_t>(w.activity - b.activity) / 2;
  const int structure =
      at + 2 * (w.protected_pawns - b.protected_pawns) + 8 * (b.doubled - w.doubled) + t.material;
  const int faults = (b.backward - w.backward) + (b.isolated - w.isolated);
  const int passers = w.passers - b.passers;
  const int bishops = w.bishop_pair - b.bishop_pair;

  const int mg = (w.psqt_mg - b.psqt_mg) + structure + (w.shield - b.shield) +
                 (b.danger_penalty - w.danger_penalty) + (w.open_file - b.open_file) +
                 12 * passers + 8 * faults + 20 * bishops;
  const int eg = (w.psqt_eg - b.psqt_eg) + structure + 16 * passers + 12 * faults + 50 * bishops -
                 25 * (w.rook_pair - b.rook_pair);

  const int phase = t.phase;
  const int x = (static_cast<int16_t>(mg) * phase + static_cast<int16_t>(eg) * (24 - phase)) / 24;
  return static_cast<int16_t>(x);
}

// White-minus-Black pawn-structure counts: passers, faults (backward plus isolated), and the
// protected and doubled terms already weighted.
struct PawnDifferences {
  int passers, faults, others;
};

#if defined(__AVX2__)

// Both colours at once, Black's pawns flipped top to bottom so that both move up the lanes.
// Reversing all 16 bytes flips each lane and swaps them: each side then sees the other's sets.
inline __m128i other_side(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}
inline __m128i up_fill(__m128i x) {
  x = _mm_or_si128(x, _mm_slli_epi64(x, 8));
  x = _mm_or_si128(x, _mm_slli_epi64(x, 16));
  return _mm_or_si128(x, _mm_slli_epi64(x, 32));
}
inline __m128i down_fill(__m128i x) {
  x = _mm_or_si128(x, _mm_srli_epi64(x, 8));
  x = _mm_or_si128(x, _mm_srli_epi64(x, 16));
  return _mm_or_si128(x, _mm_srli_epi64(x, 32));
}
inline __m128i sideways(__m128i x) {
  return _mm_or_si128(
      _mm_and_si128(_mm_slli_epi64(x, 1), _mm_set1_epi64x(static_cast<long long>(NOT_A_FILE))),
      _mm_and_si128(_mm_srli_epi64(x, 1), _mm_set1_epi64x(static_cast<long long>(NOT_H_FILE))));
}
inline int lane_difference(__m128i x) {
  return popcount(static_cast<Bitboard>(_mm_cvtsi128_si64(x))) -
         popcount(static_cast<Bitboard>(_mm_extract_epi64(x, 1)));
}

inline PawnDifferences pawn_differences(Bitboard wp, Bitboard bp, Bitboard w_caps,
                                        Bitboard b_caps) {
  const __m128i own =
      _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(bp)), static_cast<long long>(wp));
  const __m128i caps = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(b_caps)),
                                      static_cast<long long>(w_caps));
  const __m128i front = up_fill(_mm_slli_epi64(own, 8));
  const __m128i span = _mm_or_si128(front, down_fill(_mm_srli_epi64(own, 8)));
  const __m128i their_front = other_side(front);
  const __m128i passed = _mm_andnot_si128(_mm_or_si128(their_front, sideways(their_front)), own);
  // Support: the own capture squares one to six ranks further up. None is on the first
  // rank, so the seventh rank up is off the board and a plain fill gives the same set.
  const __m128i support = up_fill(_mm_slli_epi64(caps, 8));
  const __m128i backward =
      _mm_and_si128(own, _mm_srli_epi64(_mm_andnot_si128(support, other_side(caps)), 8));
  const __m128i isolated = _mm_andnot_si128(sideways(_mm_or_si128(span, own)), own);
  PawnDifferences d;
  d.passers = lane_difference(passed) + lane_difference(_mm_and_si128(passed, caps));
  d.faults = -lane_difference(backward) - lane_difference(isolated);
  d.others =
      2 * lane_difference(_mm_and_si128(own, caps)) - 8 * lane_difference(_mm_and_si128(own, span));
  return d;
}

#else

inline PawnDifferences pawn_differences(Bitboard wp, Bitboard bp, Bitboard w_caps,
                                        Bitboard b_caps) {
  PawnDifferences d;
  const Bitboard w_front = north_fill(wp << 8), w_rear = south_fill(wp >> 8);
  const Bitboard b_front = south_fill(bp >> 8), b_rear = north_fill(bp << 8);
  const Bitboard w_passed = wp & ~(b_front | east_west(b_front));
  const Bitboard b_passed = bp & ~(w_front | east_west(w_front));
  d.passers = popcount(w_passed) + popcount(w_passed & w_caps) - popcount(b_passed) -
              popcount(b_passed & b_caps);
  d.faults = popcount(bp & ((w_caps & ~south_1_to_6(b_caps)) << 8)) -
             popcount(wp & ((b_caps & ~north_1_to_6(w_caps)) >> 8)) +
             popcount(bp & ~east_west(b_front | b_rear | bp)) -
             popcount(wp & ~east_west(w_front | w_rear | wp));
  d.others = 2 * (popcount(wp & w_caps) - popcount(bp & b_caps)) +
             8 * (popcount(bp & (b_front | b_rear)) - popcount(wp & (w_front | w_rear)));
  return d;
}

#endif

// The same score as white_score(collect_terms(board)), without keeping each side's terms:
// every term goes straight into the White-minus-Black sums.
inline int16_t direct_white_score(const Board* board) {
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];

  const Bitboard empty = ~(w.occupied | b.occupied);
  const Bitboard wk = w.pieces[KING], bk = b.pieces[KING];
  const Bitboard wk_targets = king_targets(w), bk_targets = king_targets(b);
  const Bitboard w_zone = wk | wk_targets, b_zone = bk | bk_targets;
  SquareCounts w_squares, b_squares;
  ListSums lw, lb;
  lw.threats = scan_runs(w, b, empty, w_zone, b_zone, w_squares);
  lb.threats = scan_runs(b, w, empty, b_zone, w_zone, b_squares);
  add_square_counts(w_squares, b_squares, lw, lb);

  const unsigned wsq = msb(wk | 1), bsq = msb(bk | 1);
  const Bitboard wp = w.pieces[PAWN], bp = b.pieces[PAWN], pawns = wp | bp;

  const int w_shield = popcount(wp & oracle_king_pawn_shield[wsq]) + ((wk & CORNERS) != 0) +
                       popcount((w.pieces[BISHOP] | w.pieces[KNIGHT]) & wk_targets);
  const int b_shield = popcount(bp & oracle_king_pawn_shield[bsq]) + ((bk & CORNERS) != 0) +
                       popcount((b.pieces[BISHOP] | b.pieces[KNIGHT]) & bk_targets);
  const int w_n1 = w_shield - 1, b_n1 = b_shield - 1;
  const int king = SHIELD_VALUE[w_shield < 4 ? w_shield : 4] -
                   SHIELD_VALUE[b_shield < 4 ? b_shield : 4] +
                   danger_penalty(2 * lw.attack + 10 - lb.defence - b_n1 * b_n1) -
                   danger_penalty(2 * lb.attack + 10 - lw.defence - w_n1 * w_n1);

  const int w_file = popcount(pawns & oracle_sliding_attacks[wsq][NORTH]);
  const int b_file = popcount(pawns & oracle_sliding_attacks[bsq][SOUTH]);
  const int open =
      OPEN_FILE_VALUE[w_file < 2 ? w_file : 2] - OPEN_FILE_VALUE[b_file < 2 ? b_file : 2];

  const PawnDifferences pawn = pawn_differences(wp, bp, pawn_captures(w), pawn_captures(b));
  const int passers = pawn.passers, faults = pawn.faults;
  const int bishops = (popcount(w.pieces[BISHOP]) >= 2) - (popcount(b.pieces[BISHOP]) >= 2);
  const int rooks = (popcount(w.pieces[ROOK]) >= 2) - (popcount(b.pieces[ROOK]) >= 2);

  const int16_t material = adjust_for_drawish_endgames(
      w.material, b.material, static_cast<int16_t>(w.material - b.material));
  const int at =
      (static_cast<int16_t>(lw.threats) - static_cast<int16_t>(lb.threats)) +
      static_cast<int16_t>(static_cast<int16_t>(lw.activity) - static_cast<int16_t>(lb.activity)) /
          2;
  const int structure = at + pawn.others + material;
  const int mg =
      (w.psqt_mg - b.psqt_mg) + structure + king + open + 12 * passers + 8 * faults + 20 * bishops;
  const int eg =
      (w.psqt_eg - b.psqt_eg) + structure + 16 * passers + 12 * faults + 50 * bishops - 25 * rooks;

  const int phase = static_cast<uint8_t>(w.phase + b.phase);
  const int x = (static_cast<int16_t>(mg) * phase + static_cast<int16_t>(eg) * (24 - phase)) / 24;
  return static_cast<int16_t>(x);
}

}  // namespace

int16_t adjust_for_drawish_endgames(int16_t white_material, int16_t black_material,
                                    int16_t difference) {
  // Classes of material that the rules tell apart; anything above 830 keeps the difference.
  enum : uint8_t { OTHER, NONE, PAWN1, MINOR, TWO_KNIGHTS, TWO_MINORS, ROOK1, ROOK_MINOR };
  auto kind = [](int m) -> uint8_t {
    switch (m) {
      case 0:
        return NONE;
      case 100:
        return PAWN1;
      case 315:
      case 320:
        return MINOR;
      case 630:
        return TWO_KNIGHTS;
      case 635:
      case 640:
        return TWO_MINORS;
      case 510:
        return ROOK1;
      case 825:
      case 830:
        return ROOK_MINOR;
      default:
        return OTHER;
    }
  };
  if (white_material > 830 || black_material > 830) return difference;
  const uint8_t a = kind(white_material), b = kind(black_material);
  // The weaker side can hold these: the stronger keeps a token edge of 20.
  auto holds = [](uint8_t strong, uint8_t weak) {
    return (weak == NONE && (strong == MINOR || strong == TWO_KNIGHTS)) ||
           (weak == MINOR && (strong == TWO_KNIGHTS || strong == TWO_MINORS || strong == ROOK1)) ||
           (weak == ROOK1 && strong == ROOK_MINOR);
  };
  if (a == NONE && b == PAWN1) return static_cast<int16_t>(difference + 40);
  if (a == PAWN1 && b == NONE) return static_cast<int16_t>(difference - 40);
  if (holds(a, b)) return 20;
  if (holds(b, a)) return -20;
  return difference;
}

EvalTerms eval_terms(const Board* board) { return collect_terms(board); }

int16_t eval_white_score(const EvalTerms& terms) { return white_score(terms); }

int16_t eval_evaluate(const Board* board) {
  const int16_t x = direct_white_score(board);
  return board->to_move == WHITE ? x : static_cast<int16_t>(-x);
}
