#include "eval/evaluate.h"

#include <cassert>

#include "board/attacks.h"
#include "eval/counting.h"
#include "eval/counting_avx2.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace {

using namespace eval_counting;

#if defined(__AVX2__)
using FastCounting = Avx2Counting;
#else
using FastCounting = ScalarCounting;
#endif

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

// Bishops and knights weigh the same as attackers too, so they form one run of the list.
constexpr bool minor_attackers_equal() {
  for (unsigned v = 0; v < 6; v++)
    if (THREAT_TABLE[BISHOP][v] != THREAT_TABLE[KNIGHT][v]) return false;
  return ACTIVITYVALUE[BISHOP] == ACTIVITYVALUE[KNIGHT];
}
static_assert(minor_attackers_equal());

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

// Adds the entries [e, end), all of piece code `code`: plain victim counts in the loop, the
// code's weights once after it. Victims the code does not score against are not counted.
template <class Counting, unsigned code>
inline void add_run(const AttackEntry* e, const AttackEntry* end, const Targets& t,
                    typename Counting::SquareCounts& squares, ListSums& sums) {
  constexpr const int16_t* w = THREAT_TABLE[code];
  int queens = 0, rooks = 0, minors = 0, pawns = 0;
  for (; e < end; e++) {
    const Bitboard a = e->targets;
    Counting::template count_squares<code>(a, squares);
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
template <class Counting>
[[gnu::always_inline]] inline int scan_runs(const Side& own, const Side& enemy, Bitboard empty,
                                            Bitboard own_zone, Bitboard enemy_zone,
                                            typename Counting::SquareCounts& squares) {
  const Targets t{(empty & ~CENTRAL_BLOCK) | (empty & CENTRE),
                  empty & CENTRAL_BLOCK,
                  enemy.pieces[QUEEN],
                  enemy.pieces[ROOK],
                  enemy.pieces[BISHOP] | enemy.pieces[KNIGHT],
                  enemy.pieces[PAWN],
                  own_zone,
                  enemy_zone};
  ListSums sums;
  squares = Counting::square_counts(t);
  const AttackEntry* e = own.attack_list;
  const AttackEntry* const pawns = e + (own.pieces[KING] != 0);  // one king in every position
  const AttackEntry* const queens = pawns + 2;                   // the reader accepts
  const AttackEntry* const rooks = queens + popcount(own.pieces[QUEEN]);
  const AttackEntry* const minors = rooks + popcount(own.pieces[ROOK]);
  if (pawns != e) add_run<Counting, KING>(e, e + 1, t, squares, sums);
  add_run<Counting, PAWN>(pawns, pawns + 2, t, squares, sums);
  add_run<Counting, QUEEN>(queens, rooks, t, squares, sums);
  add_run<Counting, ROOK>(rooks, minors, t, squares, sums);
  add_run<Counting, BISHOP>(minors, own.attack_list + own.attack_count, t, squares, sums);
  return sums.threats;
}

inline int danger_penalty(int danger) { return danger > 0 ? danger * danger : -(-danger / 2); }

// What each term adds to the middlegame and the endgame sum, as the terms come in. Terms of
// one weight in both go into a shared sum, added to each at the end: one addition less each.
struct Blend {
  int mg = 0, eg = 0, both = 0;
  void add(EvalWeight weight, int difference) {
    if (weight.mg == weight.eg) {
      both += weight.mg * difference;
    } else {
      mg += weight.mg * difference;
      eg += weight.eg * difference;
    }
  }
};

// The evaluation, written once: every term of both sides, each on that side's own scale,
// weighted into the tapered score from White's view as it is found. The search runs it with
// TRACE off and keeps the score alone; the report and the tests run it with TRACE on and keep
// every term with the score.
template <bool TRACE, class Counting>
[[gnu::always_inline]] inline int16_t white_score(const Board* board, EvalTerms* trace) {
  assert(maps_current(*board));
  EvalTerms t;
  Blend sum;
  const Side& w = board->sides[WHITE];
  const Side& b = board->sides[BLACK];
  EvalSideTerms& tw = t.side[WHITE];
  EvalSideTerms& tb = t.side[BLACK];

  const Bitboard empty = ~(w.occupied | b.occupied);
  const Bitboard wk = w.pieces[KING], bk = b.pieces[KING];
  const Bitboard wk_targets = king_targets(w), bk_targets = king_targets(b);
  const Bitboard w_zone = wk | wk_targets, b_zone = bk | bk_targets;
  typename Counting::SquareCounts w_squares, b_squares;
  ListSums lw, lb;
  lw.threats = scan_runs<Counting>(w, b, empty, w_zone, b_zone, w_squares);
  lb.threats = scan_runs<Counting>(b, w, empty, b_zone, w_zone, b_squares);
  Counting::add_square_counts(w_squares, b_squares, lw, lb);
  tw.activity = static_cast<int16_t>(lw.activity);
  tb.activity = static_cast<int16_t>(lb.activity);
  tw.threats = static_cast<int16_t>(lw.threats);
  tb.threats = static_cast<int16_t>(lb.threats);
  tw.king_defence = lw.defence;
  tb.king_defence = lb.defence;
  tw.king_attack = lw.attack;
  tb.king_attack = lb.attack;
  sum.add(UNIT_WEIGHT, activity_difference(tw.activity, tb.activity));
  sum.add(UNIT_WEIGHT, tw.threats - tb.threats);

  // The sentinel keeps a missing king from reaching a bit scan of zero.
  const unsigned wsq = msb(wk | 1), bsq = msb(bk | 1);
  const Bitboard wp = w.pieces[PAWN], bp = b.pieces[PAWN], pawns = wp | bp;

  tw.shield_count = popcount(wp & oracle_king_pawn_shield[wsq]) + ((wk & CORNERS) != 0) +
                    popcount((w.pieces[BISHOP] | w.pieces[KNIGHT]) & wk_targets);
  tb.shield_count = popcount(bp & oracle_king_pawn_shield[bsq]) + ((bk & CORNERS) != 0) +
                    popcount((b.pieces[BISHOP] | b.pieces[KNIGHT]) & bk_targets);
  tw.shield = SHIELD_VALUE[tw.shield_count < 4 ? tw.shield_count : 4];
  tb.shield = SHIELD_VALUE[tb.shield_count < 4 ? tb.shield_count : 4];
  sum.add(KING_WEIGHT, tw.shield - tb.shield);

  const int w_n1 = tw.shield_count - 1, b_n1 = tb.shield_count - 1;
  tw.danger_penalty = danger_penalty(2 * tb.king_attack + 10 - tw.king_defence - w_n1 * w_n1);
  tb.danger_penalty = danger_penalty(2 * tw.king_attack + 10 - tb.king_defence - b_n1 * b_n1);
  sum.add(KING_WEIGHT, tb.danger_penalty - tw.danger_penalty);  // a penalty: Black's helps White

  const int w_file = popcount(pawns & oracle_sliding_attacks[wsq][NORTH]);
  const int b_file = popcount(pawns & oracle_sliding_attacks[bsq][SOUTH]);
  tw.open_file = OPEN_FILE_VALUE[w_file < 2 ? w_file : 2];
  tb.open_file = OPEN_FILE_VALUE[b_file < 2 ? b_file : 2];
  sum.add(KING_WEIGHT, tw.open_file - tb.open_file);

  Counting::pawn_counts(wp, bp, pawn_captures(w), pawn_captures(b), tw, tb);
  sum.add(PROTECTED_WEIGHT, tw.protected_pawns - tb.protected_pawns);
  sum.add(PASSER_WEIGHT, tw.passers - tb.passers);
  sum.add(DOUBLED_WEIGHT, tw.doubled - tb.doubled);
  sum.add(BACKWARD_WEIGHT, tw.backward - tb.backward);
  sum.add(ISOLATED_WEIGHT, tw.isolated - tb.isolated);

  tw.bishop_pair = popcount(w.pieces[BISHOP]) >= 2;
  tb.bishop_pair = popcount(b.pieces[BISHOP]) >= 2;
  tw.rook_pair = popcount(w.pieces[ROOK]) >= 2;
  tb.rook_pair = popcount(b.pieces[ROOK]) >= 2;
  sum.add(BISHOP_PAIR_WEIGHT, tw.bishop_pair - tb.bishop_pair);
  sum.add(ROOK_PAIR_WEIGHT, tw.rook_pair - tb.rook_pair);

  tw.psqt_mg = w.psqt_mg;
  tw.psqt_eg = w.psqt_eg;
  tb.psqt_mg = b.psqt_mg;
  tb.psqt_eg = b.psqt_eg;
  sum.mg += w.psqt_mg - b.psqt_mg;
  sum.eg += w.psqt_eg - b.psqt_eg;
  tw.material = w.material;
  tb.material = b.material;
  t.material = adjust_for_drawish_endgames(w.material, b.material,
                                           static_cast<int16_t>(w.material - b.material));
  sum.add(UNIT_WEIGHT, t.material);

  t.phase = static_cast<uint8_t>(w.phase + b.phase);
  const int phase = t.phase;
  const int mg = sum.mg + sum.both;
  const int eg = sum.eg + sum.both;
  const int x = (mg * phase + eg * (24 - phase)) / 24;
  t.score = static_cast<int16_t>(x > EVAL_LIMIT ? EVAL_LIMIT : x < -EVAL_LIMIT ? -EVAL_LIMIT : x);
  if constexpr (TRACE) *trace = t;
  return t.score;
}

template <class Counting>
int16_t side_to_move_score(const Board* board) {
  const int16_t x = white_score<false, Counting>(board, nullptr);
  return board->to_move == WHITE ? x : static_cast<int16_t>(-x);
}

template <class Counting>
EvalTerms traced_terms(const Board* board) {
  EvalTerms t;
  white_score<true, Counting>(board, &t);
  return t;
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

EvalTerms eval_terms(const Board* board) { return traced_terms<FastCounting>(board); }

EvalTerms eval_terms_scalar(const Board* board) { return traced_terms<ScalarCounting>(board); }

int16_t eval_evaluate(const Board* board) { return side_to_move_score<FastCounting>(board); }

int16_t eval_evaluate_scalar(const Board* board) {
  return side_to_move_score<ScalarCounting>(board);
}

bool eval_counts_in_vector_unit() {
#if defined(__AVX2__)
  return true;
#else
  return false;
#endif
}
