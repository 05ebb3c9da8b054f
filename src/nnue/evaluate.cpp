/*
 * Scores a position with the network by keeping, for each colour's perspective, a running sum of
 * one weight row per piece on the board. nnue_evaluate compares the board with the sums stored at
 * the current ply and the two before it, then has nnue_update apply the piece differences or
 * nnue_refresh sum afresh. The output layer turns the two sums into one number, in AVX2 or plain
 * code with matching arithmetic. Stored sums hold only for the network that made them, so
 * nnue_stack_reset must run before evaluating with another.
 */
#include "nnue/evaluate.h"

#include <bit>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace {

// Board piece codes run king .. pawn; the network's kinds run pawn .. king.
constexpr int kind_of(unsigned code) { return 5 - static_cast<int>(code); }

// A black pawn on e7 (52) gives 0 * 64 + (52 ^ 56) = 12 for Black, the row a white pawn on e2
// gives for White. Seen by White, that black pawn is 6 * 64 + 52 = 436.
inline int feature(unsigned perspective, unsigned color, unsigned code, unsigned square) {
  const int side = color == perspective ? 0 : 6;
  const unsigned sq = perspective == WHITE ? square : square ^ 56u;
  return (side + kind_of(code)) * 64 + static_cast<int>(sq);
}

// Sums wrap at 16 bits, so adding and subtracting rows in whatever order ends at exactly the sums
// a refresh would give.
template <int N = NNUE_HIDDEN>
inline void add_row(int16_t* sums, const int16_t* row) {
  for (int i = 0; i < N; i++) sums[i] = static_cast<int16_t>(sums[i] + row[i]);
}

template <int N = NNUE_HIDDEN>
inline void sub_row(int16_t* sums, const int16_t* row) {
  for (int i = 0; i < N; i++) sums[i] = static_cast<int16_t>(sums[i] - row[i]);
}

void copy_pieces(const Board* board, Accumulator& acc) {
  for (unsigned c = 0; c < 2; c++)
    for (unsigned p = 0; p < 6; p++) acc.pieces[c][p] = board->sides[c].pieces[p];
}

// Pieces that differ between the accumulator's position and the board's.
int changes(const Board* board, const Accumulator& acc) {
  // A quiet move counts 2 (one square left, one entered), a capture 3, castling 4.
  int n = 0;
  for (unsigned c = 0; c < 2; c++)
    for (unsigned p = 0; p < 6; p++)
      n += std::popcount(acc.pieces[c][p] ^ board->sides[c].pieces[p]);
  return n;
}

int piece_count(const Board* board) {
  return std::popcount(board->sides[WHITE].occupied | board->sides[BLACK].occupied);
}

int score(const Network& net, const Board* board, const Accumulator& acc) {
  return nnue_output(net, acc.sums[board->to_move], acc.sums[board->to_move ^ 1]);
}

// clamp(x, 0, QA) * w kept to 16 bits, times clamp(x, 0, QA), as the vector unit counts it.
inline uint32_t screlu_term(int16_t x, int16_t w) {
  const int v = x < 0 ? 0 : x > NNUE_QA ? NNUE_QA : x;
  // The product can wrap: 255 * 129 = 32895 becomes -32641, just as _mm256_mullo_epi16 keeps the
  // low 16 bits.
  const int16_t vw = static_cast<int16_t>(v * w);
  // Unsigned, so that the running total wraps like the 32-bit vector lanes instead of overflowing
  // a signed int.
  return static_cast<uint32_t>(vw * v);
}

inline int finish(int32_t sum, const Network& net) {
  // Held in 64 bits because s can pass 8 million, and 400 times that no longer fits in 32. A sum
  // of 1664640 with bias 0 gives 6528, then 6528 * 400 / 65280 = 40.
  const int64_t s = sum / NNUE_QA + net.output_bias;
  return static_cast<int>(s * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

#if defined(__AVX2__)
// Both pointers must be 32-byte aligned for the loads; the 64-byte aligned structs and their
// 512-byte halves provide that.
inline __m256i screlu_dot(const int16_t* x, const int16_t* w, __m256i sum) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i qa = _mm256_set1_epi16(NNUE_QA);
  for (int i = 0; i < NNUE_HIDDEN; i += 16) {
    const __m256i v = _mm256_min_epi16(
        _mm256_max_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(x + i)), zero), qa);
    const __m256i vw =
        _mm256_mullo_epi16(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i)));
    // Multiplies to 32 bits and adds neighbouring pairs, leaving 8 partial sums; since addition
    // wraps, the grouping does not change the total.
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(vw, v));
  }
  return sum;
}
#endif

}  // namespace

void nnue_refresh(const Network& net, const Board* board, Accumulator& acc) {
  for (unsigned persp = 0; persp < 2; persp++) {
    int16_t* sums = acc.sums[persp];
    std::memcpy(sums, net.feature_bias, sizeof(net.feature_bias));
    for (unsigned c = 0; c < 2; c++)
      for (unsigned p = 0; p < 6; p++)
        for (uint64_t b = board->sides[c].pieces[p]; b; b &= b - 1)
          add_row(sums, net.feature_weights[feature(persp, c, p, std::countr_zero(b))]);
  }
  copy_pieces(board, acc);
  acc.valid = true;
}

void nnue_update(const Network& net, const Board* board, const Accumulator& from,
                 Accumulator& acc) {
  // The rows to add and take away, per perspective; at most 32 pieces come or go each way.
  const int16_t* added[2][32];
  const int16_t* removed[2][32];
  int n_added = 0, n_removed = 0;
  for (unsigned c = 0; c < 2; c++)
    for (unsigned p = 0; p < 6; p++) {
      const uint64_t was = from.pieces[c][p], now = board->sides[c].pieces[p];
      for (uint64_t b = now & ~was; b && n_added < 32; b &= b - 1, n_added++)
        for (unsigned persp = 0; persp < 2; persp++)
          added[persp][n_added] = net.feature_weights[feature(persp, c, p, std::countr_zero(b))];
      for (uint64_t b = was & ~now; b && n_removed < 32; b &= b - 1, n_removed++)
        for (unsigned persp = 0; persp < 2; persp++)
          removed[persp][n_removed] =
              net.feature_weights[feature(persp, c, p, std::countr_zero(b))];
    }
  // Both perspectives' sums, each row added or taken away over the whole layer.
  for (unsigned persp = 0; persp < 2; persp++) {
    int16_t* sums = acc.sums[persp];
    // Updating in place needs no copy. The row lists are already built, so copy_pieces may later
    // overwrite the pieces they came from.
    if (&from != &acc) std::memcpy(sums, from.sums[persp], sizeof acc.sums[persp]);
    for (int k = 0; k < n_added; k++) add_row(sums, added[persp][k]);
    for (int k = 0; k < n_removed; k++) sub_row(sums, removed[persp][k]);
  }
  copy_pieces(board, acc);
  acc.valid = true;
}

void nnue_stack_reset(AccumulatorStack& stack) {
  for (Accumulator& a : stack.plies) a.valid = false;
}

int nnue_evaluate(const Board* board, AccumulatorStack& stack, int ply) {
  const Network& net = nnue_network();
  Accumulator& acc = stack.plies[ply];
  // A refresh costs a row per piece; an update a row per changed piece, both perspectives.
  int best = piece_count(board);
  const Accumulator* source = nullptr;
  // The valid flag says only that the sums match the pieces stored beside them, so an entry left
  // by another branch is still usable: its distance from this board decides. On a tie the nearer
  // ply wins, as the test below is strict.
  for (int p = ply; p >= 0 && p >= ply - 2; p--) {
    const Accumulator& a = stack.plies[p];
    if (!a.valid) continue;
    const int n = changes(board, a);
    if (n == 0 && p == ply) return score(net, board, acc);
    if (n < best) {
      best = n;
      source = &a;
    }
  }
  // No source means no entry was cheaper than summing afresh: with three pieces left, an entry
  // three changes away loses to a refresh.
  if (source)
    nnue_update(net, board, *source, acc);
  else
    nnue_refresh(net, board, acc);
  return score(net, board, acc);
}

int nnue_evaluate_full(const Board* board) {
  const Network& net = nnue_network();
  Accumulator acc;
  nnue_refresh(net, board, acc);
  return score(net, board, acc);
}

int nnue_output_scalar(const Network& net, const int16_t* us, const int16_t* them) {
  uint32_t sum = 0;
  for (int i = 0; i < NNUE_HIDDEN; i++) {
    sum += screlu_term(us[i], net.output_weights[i]);
    sum += screlu_term(them[i], net.output_weights[NNUE_HIDDEN + i]);
  }
  return finish(static_cast<int32_t>(sum), net);
}

#if defined(__AVX2__)
int nnue_output(const Network& net, const int16_t* us, const int16_t* them) {
  __m256i sum = screlu_dot(us, net.output_weights, _mm256_setzero_si256());
  sum = screlu_dot(them, net.output_weights + NNUE_HIDDEN, sum);
  // Folds eight lanes into four, then two, then one; the lowest lane ends up with the total.
  const __m128i s4 = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  const __m128i s2 = _mm_add_epi32(s4, _mm_unpackhi_epi64(s4, s4));
  const __m128i s1 = _mm_add_epi32(s2, _mm_shuffle_epi32(s2, 1));
  return finish(_mm_cvtsi128_si32(s1), net);
}
bool nnue_output_in_vector_unit() { return true; }
#else
int nnue_output(const Network& net, const int16_t* us, const int16_t* them) {
  return nnue_output_scalar(net, us, them);
}
bool nnue_output_in_vector_unit() { return false; }
#endif
