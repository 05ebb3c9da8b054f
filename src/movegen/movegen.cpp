#include "movegen/movegen.h"

#include <cassert>
#include <type_traits>
#include <utility>

#include "board/attacks.h"
#include "board/castling.h"

namespace {

constexpr uint32_t PROMO_QUEEN = 1u << 12, PROMO_ROOK = 2u << 12, PROMO_BISHOP = 3u << 12,
                   PROMO_KNIGHT = 4u << 12;

// Where generated moves go: written into a list, or only counted (perft's last level).
struct ListSink {
  uint32_t* out;

  // One pawn kind: targets `to`, origins `to - shift`. A pawn leaving its seventh rank writes
  // its promotions: queen, knight, then (with `four`) rook and bishop.
  template <int shift, bool four>
  void pawns(Bitboard targets, Bitboard promo_targets) {
    for (Bitboard b = targets & ~promo_targets; b; b &= b - 1) {
      const unsigned to = lsb(b);
      *out++ = (to - shift) | (to << 6);
    }
    for (Bitboard b = targets & promo_targets; b; b &= b - 1) {
      const unsigned to = lsb(b);
      const uint32_t m = (to - shift) | (to << 6);
      *out++ = m | PROMO_QUEEN;
      *out++ = m | PROMO_KNIGHT;
      if constexpr (four) {
        *out++ = m | PROMO_ROOK;
        *out++ = m | PROMO_BISHOP;
      }
    }
  }
  void piece(unsigned from, Bitboard targets) {
    for (; targets; targets &= targets - 1) *out++ = from | (lsb(targets) << 6);
  }
  void single(Move m) { *out++ = m; }
};

struct CountSink {
  unsigned n = 0;

  template <int shift, bool four>
  void pawns(Bitboard targets, Bitboard promo_targets) {
    n += static_cast<unsigned>(popcount(targets) +
                               (four ? 3 : 1) * popcount(targets & promo_targets));
  }
  void piece(unsigned, Bitboard targets) { n += static_cast<unsigned>(popcount(targets)); }
  void single(Move) { n++; }
};

template <unsigned color>
struct PawnGeometry {
  // Shifts toward the h-file side and the a-file side captures, and the push.
  static constexpr int east = color == WHITE ? 9 : -7;
  static constexpr int west = color == WHITE ? 7 : -9;
  static constexpr int push = color == WHITE ? 8 : -8;
  static constexpr Bitboard start_rank = color == WHITE ? BB_RANKS[1] : BB_RANKS[6];
  static constexpr Bitboard third_rank = color == WHITE ? BB_RANKS[2] : BB_RANKS[5];
  static constexpr Bitboard last_rank = color == WHITE ? BB_RANKS[7] : BB_RANKS[0];
  static constexpr unsigned east_dir = color == WHITE ? NORTH_EAST : SOUTH_EAST;
  static constexpr unsigned west_dir = color == WHITE ? NORTH_WEST : SOUTH_WEST;

  template <int s>
  static Bitboard shift(Bitboard b) {
    if constexpr (s > 0)
      return b << s;
    else
      return b >> -s;
  }
  static Bitboard east_caps(Bitboard p) { return shift<east>(p) & NOT_A_FILE; }
  static Bitboard west_caps(Bitboard p) { return shift<west>(p) & NOT_H_FILE; }
  static Bitboard pushes(Bitboard p, Bitboard empty) { return shift<push>(p) & empty; }
  static Bitboard doubles(Bitboard p, Bitboard empty) {
    return shift<push>(shift<push>(p & start_rank) & empty) & empty;
  }
};

// Every square on the diagonals through each square: splits a queen's targets into the
// diagonal and the straight group.
struct DiagonalMasks {
  Bitboard of[64];
  constexpr DiagonalMasks() : of() {
    for (int s = 0; s < 64; s++) {
      Bitboard m = 0;
      for (int df = -1; df <= 1; df += 2)
        for (int dr = -1; dr <= 1; dr += 2)
          for (int f = s % 8 + df, r = s / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
               f += df, r += dr)
            m |= bit(static_cast<unsigned>(r * 8 + f));
      of[s] = m;
    }
  }
};
constexpr DiagonalMasks DIAGONALS;

template <unsigned color, bool all, class Sink>
struct Generator {
  static constexpr unsigned opp = color ^ 1;
  using G = PawnGeometry<color>;

  const Board* board;
  Sink& sink;
  const Side& us;
  const Side& them;
  Bitboard own, enemy, occ;
  unsigned king;
  Bitboard enemy_rq, enemy_bq;
  Bitboard pinned_on[8] = {};  // pinned pieces by the king's ray they sit on
  Bitboard pinned = 0;
  // The mover's attack list supplies the piece targets: its sliders stop at the first piece
  // like moves do, as long as they do not reach the enemy king, which they see through.
  // Only a position with the side not to move in check has that; its list is rebuilt here.
  const AttackEntry* queen_entries;
  const AttackEntry* rook_entries;
  const AttackEntry* bishop_entries;
  const AttackEntry* knight_entries;
  AttackEntry rebuilt[ATTACK_SLOTS];

  Generator(const Board* b, Sink& s) : board(b), sink(s), us(b->sides[color]), them(b->sides[opp]) {
    own = us.occupied;
    enemy = them.occupied;
    occ = own | enemy;
    king = lsb(us.pieces[KING]);
    enemy_rq = them.pieces[QUEEN] | them.pieces[ROOK];
    enemy_bq = them.pieces[QUEEN] | them.pieces[BISHOP];
    const AttackEntry* list = us.attack_list;
    if (us.attacks & them.pieces[KING]) [[unlikely]]
      list = rebuild_piece_entries();
    queen_entries = list + 3;
    rook_entries = queen_entries + popcount(us.pieces[QUEEN]);
    bishop_entries = rook_entries + popcount(us.pieces[ROOK]);
    knight_entries = bishop_entries + popcount(us.pieces[BISHOP]);
  }

  const AttackEntry* rebuild_piece_entries() {
    AttackEntry* e = rebuilt + 3;
    for (Bitboard b = us.pieces[QUEEN]; b; b &= b - 1) *e++ = {QUEEN, queen_attacks(lsb(b), occ)};
    for (Bitboard b = us.pieces[ROOK]; b; b &= b - 1) *e++ = {ROOK, rook_attacks(lsb(b), occ)};
    for (Bitboard b = us.pieces[BISHOP]; b; b &= b - 1)
      *e++ = {BISHOP, bishop_attacks(lsb(b), occ)};
    for (Bitboard b = us.pieces[KNIGHT]; b; b &= b - 1)
      *e++ = {KNIGHT, oracle_knight_attacks[lsb(b)]};
    return rebuilt;
  }

  // Targets of the unpinned knights, then of the unpinned bishops and queens along the
  // diagonals, then of the unpinned rooks and queens along the lines, each group lowest square
  // first; a queen's entry is split between the two slider groups.
  void piece_moves(Bitboard allowed) const {
    if constexpr (std::is_same_v<Sink, CountSink>) {
      // Order does not matter to a count: the entries are summed as they lie.
      if (!pinned) {
        const AttackEntry* end = knight_entries + popcount(us.pieces[KNIGHT]);
        for (const AttackEntry* e = queen_entries; e < end; e++)
          sink.piece(0, e->targets & allowed);
        return;
      }
    }
    const Bitboard free_pieces = ~pinned;
    const AttackEntry* e = knight_entries;
    for (Bitboard b = us.pieces[KNIGHT]; b; b &= b - 1, e++)
      if (bit(lsb(b)) & free_pieces) sink.piece(lsb(b), e->targets & allowed);
    const Bitboard queens = us.pieces[QUEEN];
    const AttackEntry* q = queen_entries;
    e = bishop_entries;
    for (Bitboard b = queens | us.pieces[BISHOP]; b; b &= b - 1) {
      const unsigned s = lsb(b);
      const Bitboard t = (bit(s) & queens) ? (q++)->targets & DIAGONALS.of[s] : (e++)->targets;
      if (bit(s) & free_pieces) sink.piece(s, t & allowed);
    }
    q = queen_entries;
    e = rook_entries;
    for (Bitboard b = queens | us.pieces[ROOK]; b; b &= b - 1) {
      const unsigned s = lsb(b);
      const Bitboard t = (bit(s) & queens) ? (q++)->targets & ~DIAGONALS.of[s] : (e++)->targets;
      if (bit(s) & free_pieces) sink.piece(s, t & allowed);
    }
  }

  template <unsigned d>
  void pin_along() {
    // Most rays hold no enemy slider of the right kind at all.
    if (!(oracle_sliding_attacks[king][d] & (d < 4 ? enemy_rq : enemy_bq))) return;
    const Bitboard first = ray_attacks<d>(king, occ) & occ;
    if (!(first & own)) return;
    const Bitboard second = ray_attacks<d>(king, occ ^ first) & occ & ~first;
    if (second & (d < 4 ? enemy_rq : enemy_bq)) pinned_on[d] = first;
  }

  void find_pins() {
    // Usually no enemy slider shares a line with the king at all.
    if (!((rook_attacks(king, 0) & enemy_rq) | (bishop_attacks(king, 0) & enemy_bq))) return;
    pin_along<0>();
    pin_along<1>();
    pin_along<2>();
    pin_along<3>();
    pin_along<4>();
    pin_along<5>();
    pin_along<6>();
    pin_along<7>();
    for (Bitboard p : pinned_on) pinned |= p;
  }

  // Whether taking en passant from `from` leaves the king safe: the capture empties two squares,
  // which can open a line along the king's rank (or, in composed positions, a diagonal).
  bool en_passant_safe(unsigned from, unsigned to) const {
    const unsigned victim = color == WHITE ? to - 8 : to + 8;
    const Bitboard after = (occ ^ bit(from) ^ bit(victim)) | bit(to);
    return !(rook_attacks(king, after) & enemy_rq) && !(bishop_attacks(king, after) & enemy_bq);
  }

  // The en-passant square when one of `pawns` may take onto it with the given step.
  template <int step>
  Bitboard en_passant_target(Bitboard pawns) const {
    const Bitboard ep = board->history[board->history_index].en_passant;
    if (!ep) return 0;
    // Origins lie one step back; stepping back across an edge lands on the far file.
    const Bitboard origin =
        G::template shift<-step>(ep) & (step == G::east ? NOT_H_FILE : NOT_A_FILE) & pawns;
    if (!origin) return 0;
    return en_passant_safe(lsb(origin), lsb(ep)) ? ep : 0;
  }

  void king_moves(bool checked) const {
    Bitboard t = oracle_king_attacks[king] & ~own & ~them.attacks;
    if (!all && !checked) t &= enemy;
    sink.piece(king, t);
  }

  template <unsigned d0, unsigned d1>
  static Bitboard line_attacks(unsigned sq, Bitboard o) {
    return ray_attacks<d0>(sq, o) | ray_attacks<d1>(sq, o);
  }

  void evasions(unsigned checker) const {
    Bitboard mask = 0;
    const Bitboard kbb = bit(king);
    auto slider_lines = [&]<unsigned... ds>(std::integer_sequence<unsigned, ds...>) {
      (
          [&] {
            const Bitboard r = ray_attacks<ds>(king, occ);
            if (r & occ & (ds < 4 ? enemy_rq : enemy_bq)) mask |= r;
          }(),
          ...);
    };
    switch (checker) {
      case QUEEN:
        slider_lines(std::integer_sequence<unsigned, 0, 1, 2, 3, 4, 5, 6, 7>{});
        break;
      case ROOK:
        slider_lines(std::integer_sequence<unsigned, 0, 1, 2, 3>{});
        break;
      case BISHOP:
        slider_lines(std::integer_sequence<unsigned, 4, 5, 6, 7>{});
        break;
      case KNIGHT:
        mask = oracle_knight_attacks[king] & them.pieces[KNIGHT];
        break;
      case PAWN:
        // the squares from which an enemy pawn attacks our king
        mask = (G::east_caps(kbb) | G::west_caps(kbb)) & them.pieces[PAWN];
        break;
      default:
        break;
    }
    const Bitboard free_pieces = ~pinned;
    const Bitboard pawns = us.pieces[PAWN] & free_pieces;
    const Bitboard empty = ~occ;
    Bitboard cap_targets = mask & enemy;
    Bitboard ep_east = 0, ep_west = 0;
    const Bitboard ep = board->history[board->history_index].en_passant;
    if (ep && checker == PAWN && (G::template shift<-G::push>(ep) & mask)) {
      ep_east = en_passant_target<G::east>(pawns);
      ep_west = en_passant_target<G::west>(pawns);
    }
    const Bitboard promo_from_targets = G::last_rank;
    sink.template pawns<G::east, true>(
        (G::east_caps(pawns) & cap_targets) | (G::east_caps(pawns) & ep_east), promo_from_targets);
    sink.template pawns<G::west, true>(
        (G::west_caps(pawns) & cap_targets) | (G::west_caps(pawns) & ep_west), promo_from_targets);
    sink.template pawns<2 * G::push, true>(G::doubles(pawns, empty) & mask, 0);
    sink.template pawns<G::push, true>(G::pushes(pawns, empty) & mask, promo_from_targets);
    piece_moves(mask);
    king_moves(true);
  }

  void pinned_moves(Bitboard empty, Bitboard target_mask) const {
    const Bitboard last = G::last_rank;
    const Bitboard east_pinned = us.pieces[PAWN] & pinned_on[G::east_dir];
    const Bitboard west_pinned = us.pieces[PAWN] & pinned_on[G::west_dir];
    sink.template pawns<G::east, true>(
        G::east_caps(east_pinned) & (enemy | en_passant_target<G::east>(east_pinned)), last);
    sink.template pawns<G::west, true>(
        G::west_caps(west_pinned) & (enemy | en_passant_target<G::west>(west_pinned)), last);
    if constexpr (all) {
      const Bitboard file_pinned = us.pieces[PAWN] & (pinned_on[NORTH] | pinned_on[SOUTH]);
      sink.template pawns<2 * G::push, true>(G::doubles(file_pinned, empty), 0);
      sink.template pawns<G::push, true>(G::pushes(file_pinned, empty), last);
    }
    const Bitboard diag_sliders = us.pieces[BISHOP] | us.pieces[QUEEN];
    const Bitboard line_sliders = us.pieces[ROOK] | us.pieces[QUEEN];
    for (Bitboard b = diag_sliders & (pinned_on[NORTH_EAST] | pinned_on[SOUTH_WEST]); b;
         b &= b - 1) {
      const unsigned s = lsb(b);
      sink.piece(s, line_attacks<NORTH_EAST, SOUTH_WEST>(s, occ) & target_mask);
    }
    for (Bitboard b = diag_sliders & (pinned_on[SOUTH_EAST] | pinned_on[NORTH_WEST]); b;
         b &= b - 1) {
      const unsigned s = lsb(b);
      sink.piece(s, line_attacks<SOUTH_EAST, NORTH_WEST>(s, occ) & target_mask);
    }
    for (Bitboard b = line_sliders & (pinned_on[NORTH] | pinned_on[SOUTH]); b; b &= b - 1) {
      const unsigned s = lsb(b);
      sink.piece(s, line_attacks<NORTH, SOUTH>(s, occ) & target_mask);
    }
    for (Bitboard b = line_sliders & (pinned_on[EAST] | pinned_on[WEST]); b; b &= b - 1) {
      const unsigned s = lsb(b);
      sink.piece(s, line_attacks<EAST, WEST>(s, occ) & target_mask);
    }
  }

  // Chess960 castling, queen side first, written as the king taking its rook: every square
  // king and rook cross or reach is empty but for the two, the king's are not attacked, and
  // the rook leaving opens no line along the rank onto the king's target. Out of line, so that
  // the standard generator carries none of it.
  [[gnu::noinline, gnu::cold]] void chess960_castling(Bitboard rights) const {
    for (; rights; rights &= rights - 1) {
      const unsigned rook = lsb(rights);
      const unsigned king_to = castling_king_target(king, rook);
      const unsigned rook_to = castling_rook_target(king, rook);
      const Bitboard king_path = castling_span(king, king_to);
      const Bitboard path = (king_path | castling_span(rook, rook_to)) & ~(bit(king) | bit(rook));
      if ((occ & path) || (them.attacks & king_path)) continue;
      if (line_attacks<EAST, WEST>(king_to, occ ^ bit(rook)) & enemy_rq) continue;
      sink.single(make_move(king, rook));
    }
  }

  void quiet_position() const {
    const Bitboard empty = ~occ;
    const Bitboard target_mask = all ? ~own : enemy;
    const Bitboard last = G::last_rank;

    // Pinned pieces move only along their pin line; most positions have none.
    if (pinned) [[unlikely]]
      pinned_moves(empty, target_mask);

    const Bitboard free_pieces = ~pinned;
    const Bitboard pawns = us.pieces[PAWN] & free_pieces;
    sink.template pawns<G::east, true>(
        G::east_caps(pawns) & (enemy | en_passant_target<G::east>(pawns)), last);
    sink.template pawns<G::west, true>(
        G::west_caps(pawns) & (enemy | en_passant_target<G::west>(pawns)), last);
    if constexpr (all) {
      sink.template pawns<2 * G::push, true>(G::doubles(pawns, empty), 0);
      sink.template pawns<G::push, true>(G::pushes(pawns, empty), last);
    } else {
      sink.template pawns<G::push, false>(G::pushes(pawns, empty) & last, last);
    }

    piece_moves(target_mask);

    if constexpr (all) {
      const Bitboard rights = board->history[board->history_index].castling;
      constexpr unsigned base = color == WHITE ? 0 : 56;
      constexpr Bitboard long_empty = Bitboard{0xE} << base, long_safe = Bitboard{0xC} << base;
      constexpr Bitboard short_empty = Bitboard{0x60} << base;
      if (board->chess960) [[unlikely]] {
        chess960_castling(rights & (Bitboard{0xFF} << base));
      } else {
        if ((rights & bit(base)) && !(occ & long_empty) && !(them.attacks & long_safe))
          sink.single(color == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE);
        if ((rights & bit(base + 7)) && !(occ & short_empty) && !(them.attacks & short_empty))
          sink.single(color == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE);
      }
    }
    king_moves(false);
  }

  void run() {
    unsigned checkers = 0, checker = NO_PIECE;
    const Bitboard kbb = us.pieces[KING];
    // The attack map is the union of the entries: most positions need no walk.
    if (them.attacks & kbb)
      for (unsigned i = 0; i < them.attack_count; i++) {
        if (them.attack_list[i].targets & kbb) {
          checkers++;
          checker = them.attack_list[i].piece;
        }
      }
    if (checkers >= 2) return king_moves(true);
    find_pins();
    if (checkers == 1) return evasions(checker);
    quiet_position();
  }
};

}  // namespace

template <unsigned color, bool all>
unsigned movegen_generate(const Board* board, uint32_t* list) {
  assert(maps_current(*board));
  ListSink sink{list};
  Generator<color, all, ListSink>(board, sink).run();
  return static_cast<unsigned>(sink.out - list);
}

template <unsigned color>
unsigned movegen_count(const Board* board) {
  assert(maps_current(*board));
  CountSink sink;
  Generator<color, true, CountSink>(board, sink).run();
  return sink.n;
}

template unsigned movegen_generate<WHITE, true>(const Board*, uint32_t*);
template unsigned movegen_generate<WHITE, false>(const Board*, uint32_t*);
template unsigned movegen_generate<BLACK, true>(const Board*, uint32_t*);
template unsigned movegen_generate<BLACK, false>(const Board*, uint32_t*);
template unsigned movegen_count<WHITE>(const Board*);
template unsigned movegen_count<BLACK>(const Board*);

unsigned movegen_generate_all(const Board* board, uint32_t* list) {
  return board->to_move == WHITE ? movegen_generate<WHITE, true>(board, list)
                                 : movegen_generate<BLACK, true>(board, list);
}

Move getOnlyLegalMove(const Board* board) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate_all(board, list);
  return n == 1 ? static_cast<Move>(list[0] & 0xFFFF) : MOVE_NONE;
}

bool parsing_is_valid_move(const Board* board, Move move) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate_all(board, list);
  for (unsigned i = 0; i < n; i++)
    if (static_cast<Move>(list[i]) == move) return true;
  return false;
}
