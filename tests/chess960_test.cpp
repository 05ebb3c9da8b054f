// Chess960: castling from any start, both castling-field forms, keys, make and take back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/maps.h"
#include "board/movetext.h"
#include "fatal_output.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace {

// Positions read while it lives are Chess960 ones.
struct Chess960Mode {
  Chess960Mode() { castling_set_chess960(true); }
  ~Chess960Mode() { castling_set_chess960(false); }
};

Board read960(const char* fen) {
  Chess960Mode on;
  return parsing_from_fen_text(fen);
}

std::string fen_of(const Board& b) {
  char out[100];
  parsing_to_fen(&b, out);
  return out;
}

std::string text(Move m) {
  char out[6];
  return parsing_move_to_text(m, out);
}

std::vector<std::string> moves_of(const Board& b) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate_all(&b, list);
  std::vector<std::string> out;
  for (unsigned i = 0; i < n; i++) out.push_back(text(static_cast<Move>(list[i])));
  return out;
}

// The king's moves onto its own rook.
std::vector<std::string> castles(const Board& b) {
  std::vector<std::string> out;
  const Side& us = b.sides[b.to_move];
  for (const std::string& m : moves_of(b)) {
    const Move w = parsing_move_from_uci(m.c_str());
    if ((us.pieces[KING] & bit(move_from(w))) && (us.pieces[ROOK] & bit(move_to(w))))
      out.push_back(m);
  }
  return out;
}

// Counts from Debian's stockfish ("setoption name UCI_Chess960 value true", "go perft").
TEST(Chess960Perft, KnownCounts) {
  const struct {
    const char* fen;
    int depth;
    int64_t leaves;
  } rows[] = {
      // Start positions: the standard one, king on the b-file and on the g-file with a rook
      // beside it, and two more.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 4, 197281},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", 4, 201143},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 4, 201143},
      {"nrbbknqr/pppppppp/8/8/8/8/PPPPPPPP/NRBBKNQR w HBhb - 0 1", 4, 168775},
      {"qrknrbbn/pppppppp/8/8/8/8/PPPPPPPP/QRKNRBBN w EBeb - 0 1", 4, 168754},
      // Positions from games with the rights in play.
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
      {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958},
      {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", 3, 31058},
      {"1r1kb1r1/1p1p1pp1/p1p1p2p/8/2P4P/4PP2/PP1P2P1/1R1KB1R1 w GBgb - 0 5", 4, 196626},
      {"nrk3b1/1ppprp1p/p7/4p1p1/P2P2P1/5P2/1PP1P2P/NRK1R1B1 w EBb - 0 5", 4, 152164},
      {"nb1r1krq/ppp1ppp1/3p1n1p/5b2/3N4/2PN4/PP1PPPPP/1BBR1KRQ w GDgd - 2 5", 4, 971460},
      {"1nrk1bbn/1qpprp1p/1p2p2Q/p5P1/P7/1P2P3/2PP1P1P/1NRKRBBN w ECc - 1 8", 4, 682272},
      {"rbb1qkr1/ppp2npp/2np4/4pp2/2QP1PP1/8/PPP1P2P/RBBN1KRN w GAga - 4 6", 4, 1430117},
      {"r1k1r3/1p3ppp/p3p2P/2pp4/1n3P2/2PP4/PP2P1P1/RNK1R3 w EAea - 0 7", 4, 326851},
      {"nrqnbkrb/ppp5/6p1/3ppp1p/4P3/1N4PP/PPPP1PB1/1RQNBKR1 b GBgb - 0 7", 4, 527161},
      {"rnbbkrnq/2p2p2/3P2p1/pp2p2p/N7/7N/PP1PPPPP/R1BBKR1Q w FAfa - 0 7", 4, 718321},
      // King and rooks alone on the home ranks: castling blocked by the other rook, king or
      // rook already on its target, king and rook crossing.
      {"rkr5/pppppppp/8/8/8/8/PPPPPPPP/RKR5 w CAca - 0 1", 4, 237384},
      {"5rkr/pppppppp/8/8/8/8/PPPPPPPP/5RKR w HFhf - 0 1", 4, 236411},
      {"2k2r2/pppppppp/8/8/8/8/PPPPPPPP/2K2R2 w Ff - 0 1", 4, 264422},
      {"3rk3/pppppppp/8/8/8/8/PPPPPPPP/3RK3 w Dd - 0 1", 4, 189431},
      {"r1k5/pppppppp/8/8/8/8/PPPPPPPP/R1K5 w Aa - 0 1", 4, 151512},
      {"1r1k2r1/p6p/8/8/8/8/P6P/1R1K2R1 w GBgb - 0 1", 4, 470062},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 4, 242723},
      {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", 4, 242097},
      {"1rk3r1/8/8/8/8/8/8/1RK3R1 w GBgb - 0 1", 4, 214105},
      {"rk4rb/8/8/8/8/8/8/RK4RB w GAga - 0 1", 4, 481001},
      {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", 4, 12409},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 314346},
      // A rook on the b-file shields its king from an enemy rook or queen on the a-file.
      {"4k3/8/8/8/8/8/8/rR1K3R w HB - 0 1", 4, 67994},
      {"4k3/8/8/8/8/8/8/qR1K3R w HB - 0 1", 4, 137070},
      {"Rr1k3r/8/8/8/8/8/8/4K3 b hb - 0 1", 4, 67994},
  };
  for (const auto& r : rows) {
    const Board b = read960(r.fen);
    EXPECT_EQ(perft(&b, r.depth, false), r.leaves) << r.fen;
  }
}

TEST(Chess960Generation, CastlingMoves) {
  const struct {
    const char* fen;
    std::vector<std::string> castles;
  } rows[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1a1", "e1h1"}},
      // The rook beside an enemy rook or queen may not leave: the king would stand in check.
      {"4k3/8/8/8/8/8/8/rR1K3R w HB - 0 1", {"d1h1"}},
      {"4k3/8/8/8/8/8/8/qR1K3R w HB - 0 1", {"d1h1"}},
      {"4k3/8/8/8/8/8/8/1R1K3R w HB - 0 1", {"d1b1", "d1h1"}},
      // The other rook blocks the queen side (a1 to d1 over c1), the king side goes.
      {"rkr5/pppppppp/8/8/8/8/PPPPPPPP/RKR5 w CAca - 0 1", {"b1c1"}},
      // King already on g1: the king side is blocked by the other rook; the queen side crosses.
      {"5rkr/pppppppp/8/8/8/8/PPPPPPPP/5RKR w HFhf - 0 1", {"g1f1"}},
      {"r1k5/pppppppp/8/8/8/8/PPPPPPPP/R1K5 w Aa - 0 1", {"c1a1"}},
      // Rook already on its target.
      {"2k2r2/pppppppp/8/8/8/8/PPPPPPPP/2K2R2 w Ff - 0 1", {"c1f1"}},
      {"3rk3/pppppppp/8/8/8/8/PPPPPPPP/3RK3 w Dd - 0 1", {"e1d1"}},
      {"5kr1/pppppppp/8/8/8/8/PPPPPPPP/5KR1 w Gg - 0 1", {"f1g1"}},
      // Squares the king crosses are attacked; the rook's own crossing does not count.
      {"7k/8/8/8/8/8/8/RK4R1 w GA - 0 1", {"b1a1", "b1g1"}},
      {"1k6/8/8/8/8/8/3r4/RK4R1 w GA - 0 1", {"b1a1"}},
      {"1k6/8/8/8/8/8/6r1/RK4R1 w GA - 0 1", {"b1a1"}},
      {"1k6/8/8/8/8/8/8/1KR3rR w HC - 0 1", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(castles(read960(r.fen)), r.castles) << r.fen;
}

TEST(Chess960Fen, CastlingFieldsReadInBothFormsAndWrittenAsFileLetters) {
  const char* cases[][2] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w AHah - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9",
       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2"},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
       "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0"},
      // X-FEN: K the outermost rook, a file letter for an inner one.
      {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", "4k3/8/8/8/8/8/8/4K1RR w H - 0"},
      {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "4k3/8/8/8/8/8/8/4K1RR w G - 0"},
      {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w A - 0"},
      {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w B - 0"},
      // One rook a wing: of two named, the outermost.
      {"4k3/8/8/8/8/8/8/4K1RR w HG - 0 1", "4k3/8/8/8/8/8/8/4K1RR w H - 0"},
      // Rights whose rook or king is missing, or on the king's own file, are dropped.
      {"4k3/8/8/8/8/8/8/4K2R w A - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 0"},
      {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 0"},
      {"4k3/8/8/8/8/8/8/4K2R w HE - 0 1", "4k3/8/8/8/8/8/8/4K2R w H - 0"},
      {"r3k3/8/8/8/8/8/4K3/R6R w HAa - 0 1", "r3k3/8/8/8/8/8/4K3/R6R w a - 0"},
      {"r3k3/8/8/8/8/8/4K3/R6R w - - 0 1", "r3k3/8/8/8/8/8/4K3/R6R w - - 0"},
  };
  for (const auto& c : cases) {
    const Board b = read960(c[0]);
    EXPECT_EQ(fen_of(b), c[1]) << c[0];
    EXPECT_EQ(b.key(), compute_key(b)) << c[0];
    // What is written reads back to the same board.
    const Board again = read960((std::string(c[1]) + " 1").c_str());
    EXPECT_EQ(again.key(), b.key()) << c[1];
    EXPECT_EQ(again.current().castling, b.current().castling) << c[1];
  }
}

TEST(Chess960Fen, StandardModeIsUnchanged) {
  const Board b = parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_FALSE(b.chess960);
  EXPECT_EQ(fen_of(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
  // The standard start keeps its key in Chess960.
  const Board c = read960("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_TRUE(c.chess960);
  EXPECT_EQ(c.key(), 15793853166376870906ull);
  EXPECT_EQ(c.key(), b.key());
  // Rights other than the corners' are not standard: the letters K and Q still name h1 and a1.
  EXPECT_EQ(fen_of(parsing_from_fen_text("4k3/8/8/8/8/8/8/4K1RR w K - 0 1")),
            "4k3/8/8/8/8/8/8/4K1RR w K - 0");
  EXPECT_EQ(fen_of(parsing_from_fen_text("4k3/8/8/8/8/8/8/4KR1R w KQ - 0 1")),
            "4k3/8/8/8/8/8/8/4KR1R w K - 0");
  EXPECT_EQ(fen_of(parsing_from_fen_text("4k3/8/8/8/8/8/8/3K2RR w K - 0 1")),
            "4k3/8/8/8/8/8/8/3K2RR w - - 0");
}

TEST(Chess960FenDeath, FileLettersAreRefusedInStandardChess) {
  EXPECT_EXIT(fatal_on_stderr([] {
                parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
              }),
              testing::ExitedWithCode(1), "FEN unknown symbol\\(s\\): HAha");
  EXPECT_EXIT(fatal_on_stderr([] {
                Chess960Mode on;
                parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HIha - 0 1");
              }),
              testing::ExitedWithCode(1), "FEN unknown symbol\\(s\\): HIha");
}

TEST(Chess960Keys, EveryHomeSquareHasItsOwnNumber) {
  std::vector<uint64_t> seen;
  for (unsigned sq : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 56u, 57u, 58u, 59u, 60u, 61u, 62u, 63u}) {
    const uint64_t h = hashes[HASH_CASTLE + sq];
    EXPECT_NE(h, 0u) << sq;
    seen.push_back(h);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  const Board b = read960("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1");
  const Board a = read960("4k3/8/8/8/8/8/8/RR2K3 w A - 0 1");
  EXPECT_NE(a.key(), b.key());
  EXPECT_EQ(a.key() ^ b.key(), hashes[HASH_CASTLE + 0] ^ hashes[HASH_CASTLE + 1]);
}

// Everything make changes and take back must restore, maps rebuilt on both sides.
void expect_same(const Board& a, const Board& b, const std::string& what) {
  EXPECT_EQ(0, memcmp(a.piece_on, b.piece_on, sizeof a.piece_on)) << what;
  EXPECT_EQ(a.to_move, b.to_move) << what;
  EXPECT_EQ(a.key(), b.key()) << what;
  EXPECT_EQ(a.current().castling, b.current().castling) << what;
  for (int c = 0; c < 2; c++) {
    const Side &x = a.sides[c], &y = b.sides[c];
    EXPECT_EQ(0, memcmp(x.pieces, y.pieces, sizeof x.pieces)) << what;
    EXPECT_EQ(x.attacks, y.attacks) << what;
    EXPECT_EQ(x.material, y.material) << what;
    EXPECT_EQ(x.psqt_mg, y.psqt_mg) << what;
    EXPECT_EQ(x.psqt_eg, y.psqt_eg) << what;
  }
}

// Two plies deep: after each make the board equals its own FEN read afresh, and each take back
// restores it.
void walk(Board& b, int depth, const std::string& line) {
  uint32_t list[MAX_MOVES] = {};
  const unsigned n = movegen_generate_all(&b, list);
  const Board before = b;
  for (unsigned i = 0; i < n; i++) {
    const Move m = static_cast<Move>(list[i]);
    const std::string here = line + " " + text(m);
    makemove_makef(&b, m);
    const std::string fen = fen_of(b);
    const Board fresh = read960((fen + " 1").c_str());
    expect_same(b, fresh, here + " (" + fen + ")");
    if (depth > 1) walk(b, depth - 1, here);
    makemove_takebackf(&b, m);
    makemove_genmaps(&b);
    expect_same(b, before, here + " taken back");
    b.halfmove_clock = before.halfmove_clock;  // a capture or pawn move takes it back to 0
    if (testing::Test::HasFailure()) return;
  }
}

TEST(Chess960MakeTakeback, EveryMoveTwoPliesDeep) {
  for (const char* fen : {
           "rkr5/pppppppp/8/8/8/8/PPPPPPPP/RKR5 w CAca - 0 1",
           "5rkr/pppppppp/8/8/8/8/PPPPPPPP/5RKR w HFhf - 0 1",
           "2k2r2/pppppppp/8/8/8/8/PPPPPPPP/2K2R2 w Ff - 0 1",
           "r1k5/pppppppp/8/8/8/8/PPPPPPPP/R1K5 w Aa - 0 1",
           "5kr1/pppppppp/8/8/8/8/PPPPPPPP/5KR1 b Gg - 0 1",
           "1r1k2r1/p6p/8/8/8/8/P6P/1R1K2R1 w GBgb - 0 1",
           "rk4rb/8/8/8/8/8/8/RK4RB w GAga - 0 1",
           "nb1r1krq/ppp1ppp1/3p1n1p/5b2/3N4/2PN4/PP1PPPPP/1BBR1KRQ w GDgd - 2 5",
       }) {
    Board b = read960(fen);
    walk(b, 2, fen);
  }
}

TEST(Chess960MakeTakeback, RightsFollowKingAndRooks) {
  const struct {
    const char* fen;
    const char* move;
    const char* after;
  } rows[] = {
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1b1", "1r2k1r1/8/8/8/8/8/8/2KR2R1 b gb - 1"},
      {"1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w GBgb - 0 1", "e1g1",
       "1r2k1r1/6p1/8/8/8/8/6P1/1R3RK1 b gb - 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b8", "1R2k1r1/8/8/8/8/8/8/4K1R1 b Gg - 0"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g3", "1r2k1r1/8/8/8/8/6R1/8/1R2K3 b Bgb - 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1f2", "1r2k1r1/8/8/8/8/8/5K2/1R4R1 b gb - 1"},
      {"1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 b GBgb - 0 1", "e8g8",
       "1r3rk1/6p1/8/8/8/8/6P1/1R2K1R1 w GB - 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1", "g8g1", "1r2k3/8/8/8/8/8/8/1R2K1r1 w Bb - 0"},
  };
  for (const auto& r : rows) {
    Board b = read960(r.fen);
    const Move m = parsing_move_from_uci(r.move);
    ASSERT_TRUE(parsing_is_valid_move(&b, m)) << r.fen << " " << r.move;
    makemove_makef(&b, m);
    EXPECT_EQ(fen_of(b), r.after) << r.fen << " " << r.move;
    EXPECT_EQ(b.key(), compute_key(b)) << r.fen << " " << r.move;
  }
}

TEST(Chess960MoveText, CastlingIsTheKingTakingItsRook) {
  // Standard chess: the king's two-square step.
  const Board standard = parsing_from_fen_text("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_TRUE(parsing_is_valid_move(&standard, parsing_move_from_uci("e1g1")));
  EXPECT_TRUE(parsing_is_valid_move(&standard, parsing_move_from_uci("e1c1")));
  EXPECT_FALSE(parsing_is_valid_move(&standard, parsing_move_from_uci("e1h1")));
  EXPECT_FALSE(parsing_is_valid_move(&standard, parsing_move_from_uci("e1a1")));
  // Chess960: the king onto its rook, also from the standard start.
  const Board c = read960("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_TRUE(parsing_is_valid_move(&c, parsing_move_from_uci("e1h1")));
  EXPECT_TRUE(parsing_is_valid_move(&c, parsing_move_from_uci("e1a1")));
  EXPECT_FALSE(parsing_is_valid_move(&c, parsing_move_from_uci("e1g1")));
  EXPECT_FALSE(parsing_is_valid_move(&c, parsing_move_from_uci("e1c1")));
  Board b = c;
  makemove_makef(&b, parsing_move_from_uci("e1h1"));
  EXPECT_EQ(fen_of(b), "r3k2r/8/8/8/8/8/8/R4RK1 b ha - 1");
  makemove_makef(&b, parsing_move_from_uci("e8a8"));
  EXPECT_EQ(fen_of(b), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2");
  // The king on f1, the rook on g1: f1g1.
  const Board f = read960("5kr1/pppppppp/8/8/8/8/PPPPPPPP/5KR1 w Gg - 0 1");
  EXPECT_EQ(castles(f), std::vector<std::string>{"f1g1"});
  b = f;
  makemove_makef(&b, parsing_move_from_uci("f1g1"));
  EXPECT_EQ(fen_of(b), "5kr1/pppppppp/8/8/8/8/PPPPPPPP/5RK1 b g - 1");
}

TEST(Chess960Mode, SwitchingTheCurrentBoard) {
  Board b = parsing_from_fen_text("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint64_t key = b.key();
  castling_set_board_mode(&b, true);
  EXPECT_EQ(b.key(), key);
  EXPECT_EQ(fen_of(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0");
  castling_set_board_mode(&b, false);
  EXPECT_EQ(b.key(), key);
  EXPECT_EQ(fen_of(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
  // Rights that standard castling cannot use go, with their keys.
  Board c = read960("1r2k1rr/8/8/8/8/8/8/RR2K2R w HBhb - 0 1");
  castling_set_board_mode(&c, false);
  EXPECT_EQ(fen_of(c), "1r2k1rr/8/8/8/8/8/8/RR2K2R w Kk - 0");
  EXPECT_EQ(c.key(), compute_key(c));
}

}  // namespace
