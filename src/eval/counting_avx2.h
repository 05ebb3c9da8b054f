// The evaluation's bit counting in the vector unit, for builds with AVX2: the same counts as
// ScalarCounting (eval/counting.h) with the same interface. Included by eval/evaluate.cpp only.
#pragma once

#include "eval/counting.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace eval_counting {

struct Avx2Counting {
  // The four masks that do not depend on the victim (free once, free twice, own zone, enemy
  // zone) are counted in the vector unit, byte by byte, while the scalar unit counts the
  // victims. The masks are kept split into the low and the high nibble of every byte, ready
  // for the nibble table, so that masking and splitting an attack set take three operations.
  struct SquareCounts {
    __m256i low_nibbles, high_nibbles;
    __m256i sums = _mm256_setzero_si256();  // 16-bit, four per mask
  };

  static SquareCounts square_counts(const Targets& t) {
    const __m256i masks = _mm256_setr_epi64x(
        static_cast<long long>(t.free_once), static_cast<long long>(t.free_twice),
        static_cast<long long>(t.own_zone), static_cast<long long>(t.enemy_zone));
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    return {_mm256_and_si256(masks, nibble), _mm256_and_si256(_mm256_srli_epi16(masks, 4), nibble)};
  }

  // Bit count of every byte of `a` within the masks.
  static __m256i byte_counts(__m256i a, const SquareCounts& c) {
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                           2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(a, c.low_nibbles));
    const __m256i hi =
        _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(a, 4), c.high_nibbles));
    return _mm256_add_epi8(lo, hi);
  }

  template <unsigned code>
  static void count_squares(Bitboard a, SquareCounts& c) {
    constexpr long long BYTES = 0x0101010101010101ll;
    const __m256i weights = _mm256_setr_epi64x(ACTIVITYVALUE[code] * BYTES,
                                               2 * ACTIVITYVALUE[code] * BYTES, BYTES, BYTES);
    const __m256i counts = byte_counts(_mm256_set1_epi64x(static_cast<long long>(a)), c);
    c.sums = _mm256_add_epi16(c.sums, _mm256_maddubs_epi16(counts, weights));
  }

  // Both sides' counts in one reduction: White's and Black's activity, defence and attack.
  static void add_square_counts(const SquareCounts& w, const SquareCounts& b, ListSums& w_sums,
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

  // Both colours at once, Black's pawns flipped top to bottom so that both move up the lanes.
  // Reversing all 16 bytes flips each lane and swaps them: each side then sees the other's.
  static __m128i other_side(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  }
  static __m128i up_fill(__m128i x) {
    x = _mm_or_si128(x, _mm_slli_epi64(x, 8));
    x = _mm_or_si128(x, _mm_slli_epi64(x, 16));
    return _mm_or_si128(x, _mm_slli_epi64(x, 32));
  }
  static __m128i down_fill(__m128i x) {
    x = _mm_or_si128(x, _mm_srli_epi64(x, 8));
    x = _mm_or_si128(x, _mm_srli_epi64(x, 16));
    return _mm_or_si128(x, _mm_srli_epi64(x, 32));
  }
  static __m128i sideways(__m128i x) {
    return _mm_or_si128(
        _mm_and_si128(_mm_slli_epi64(x, 1), _mm_set1_epi64x(static_cast<long long>(NOT_A_FILE))),
        _mm_and_si128(_mm_srli_epi64(x, 1), _mm_set1_epi64x(static_cast<long long>(NOT_H_FILE))));
  }
  static int white_count(__m128i x) {
    return popcount(static_cast<Bitboard>(_mm_cvtsi128_si64(x)));
  }
  static int black_count(__m128i x) {
    return popcount(static_cast<Bitboard>(_mm_extract_epi64(x, 1)));
  }

  static void pawn_counts(Bitboard wp, Bitboard bp, Bitboard w_caps, Bitboard b_caps,
                          EvalSideTerms& w, EvalSideTerms& b) {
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
    const __m128i defended = _mm_and_si128(own, caps);
    const __m128i defended_passers = _mm_and_si128(passed, caps);
    const __m128i doubled = _mm_and_si128(own, span);
    w.protected_pawns = white_count(defended);
    b.protected_pawns = black_count(defended);
    w.passers = white_count(passed) + white_count(defended_passers);
    b.passers = black_count(passed) + black_count(defended_passers);
    w.doubled = white_count(doubled);
    b.doubled = black_count(doubled);
    w.backward = white_count(backward);
    b.backward = black_count(backward);
    w.isolated = white_count(isolated);
    b.isolated = black_count(isolated);
  }
};

}  // namespace eval_counting

#endif
