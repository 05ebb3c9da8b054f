/*
 * Checks the board record from text to text: FEN read into a Board and written back, the diagram,
 * move words, and the stored key and attack maps against spoilt and fresh values. The read helper
 * uses the whole-text parser, which ends the process on bad syntax; the refusal helper splits the
 * text itself and gets a reason back. Squares count from a1 = 0 rank by rank, so e2 is 12, e3 is
 * 20 and e4 is 28.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/checks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/maps.h"
#include "board/movetext.h"
#include "fatal_output.h"
#include "movegen/movegen.h"

namespace {

Board read(const char* fen) { return parsing_from_fen_text(fen); }

std::string fen_of(const Board& b) {
  char out[100];
  parsing_to_fen(&b, out);
  return out;
}

// Reads a FEN through the refusing path and returns the reason, or "" when it was accepted.
std::string refusal(const char* fen) {
  // strtok_r cuts the text in place, so it needs a writable copy, which must last until the parser
  // has read the parts.
  char buffer[256];
  snprintf(buffer, sizeof buffer, "%s", fen);
  char* parts[8];
  int count = 0;
  for (char *save = nullptr, *t = strtok_r(buffer, " ", &save); t && count < 6;
       t = strtok_r(nullptr, " ", &save))
    parts[count++] = t;
  const char* problem = nullptr;
  parsing_from_fen_parts(parts, count, &problem);
  return problem ? problem : "";
}

// Each way a record can be spoilt is named by board_fault (what debug builds assert after make
// and take back); spoilt maps fail maps_current.
TEST(BoardChecks, EachFaultOfTheRecordIsNamed) {
  // The spoil functions capture nothing, so they convert to plain function pointers. Square 2 is
  // c1, where a bishop already stands.
  const struct {
    const char* what;
    void (*spoil)(Board&);
    const char* fault;
  } rows[] = {
      {"sound", [](Board&) {}, ""},
      {"c1 a knight too", [](Board& b) { b.sides[WHITE].pieces[KNIGHT] |= bit(2); },
       "two pieces of one side on a square"},
      {"b1 marked a bishop", [](Board& b) { b.piece_on[1] = BISHOP; },
       "square table disagrees with bitboards"},
      {"a black pawn on e2 too", [](Board& b) { b.sides[BLACK].pieces[PAWN] |= bit(12); },
       "both sides on one square"},
      {"a second white king on e3",
       [](Board& b) {
         // The bitboard and the square table gain the king together. With only one of them changed
         // the two would disagree, and that fault could be named in place of the king count.
         b.sides[WHITE].pieces[KING] |= bit(20);
         b.piece_on[20] = KING;
       },
       "not one king"},
      {"material", [](Board& b) { b.sides[BLACK].material++; }, "phase or material sum wrong"},
      {"phase", [](Board& b) { b.sides[WHITE].phase--; }, "phase or material sum wrong"},
      {"endgame square sum", [](Board& b) { b.sides[WHITE].psqt_eg--; }, "square-table sums wrong"},
      {"e3 marked a knight", [](Board& b) { b.piece_on[20] = KNIGHT; },
       "empty square marked occupied or the reverse"},
      {"key", [](Board& b) { b.current().key ^= 1; }, "position key wrong"},
  };
  for (const auto& r : rows) {
    Board b = read(INITIAL_FEN);
    r.spoil(b);
    const char* fault = board_fault(b);
    // A sound board gives a null pointer, turned into an empty string here because EXPECT_STREQ
    // treats the two as different.
    EXPECT_STREQ(r.fault, fault ? fault : "") << r.what;
  }
  Board b = read(INITIAL_FEN);
  EXPECT_TRUE(maps_current(b));
  b.sides[BLACK].attacks ^= bit(20);
  EXPECT_FALSE(maps_current(b));
  b = read(INITIAL_FEN);
  b.sides[WHITE].attack_list[3].targets = 0;
  EXPECT_FALSE(maps_current(b));
}

TEST(Keys, FixedNumbersAndStartKey) {
  // A reordered or regenerated table would change these numbers or the start key below.
  EXPECT_EQ(hashes[0], 5620218620066103133ull);
  EXPECT_EQ(hashes[817], 17098939934655613635ull);
  const Board start = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(start.key(), 15793853166376870906ull);
  EXPECT_EQ(start.key(), compute_key(start));
}

TEST(Fen, RoundTripDropsOnlyTheFullmoveNumber) {
  // Each pair is the text read and the text expected back. Clocks of 300, 260 and 256 would return
  // as 44, 4 and 0 from an eight-bit field. A negative, missing or non-numeric clock becomes 0,
  // and a huge one stops at 1000000000.
  const char* cases[][2] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 12 40",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 12"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0"},
      // The clock is held in full, whatever the fifty-move rule needs of it.
      {"4k3/8/8/8/8/8/8/4K3 w - - 300", "4k3/8/8/8/8/8/8/4K3 w - - 300"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 260 200", "4k3/8/8/8/8/8/8/4K3 w - - 260"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 256", "4k3/8/8/8/8/8/8/4K3 w - - 256"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -3", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1000000000", "4k3/8/8/8/8/8/8/4K3 w - - 1000000000"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999", "4k3/8/8/8/8/8/8/4K3 w - - 1000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(fen_of(read(c[0])), c[1]) << c[0];
}

TEST(Fen, EnPassantKeptOnlyWhenAPawnCanTake) {
  // After e2e4 no black pawn stands on d4 or f4, so e3 is dropped. Kept in the key, it would give
  // one and the same position two keys.
  const Board dropped = read("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const Board none = read("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(dropped.key(), none.key());
  EXPECT_EQ(dropped.current().en_passant, 0u);

  // The black pawn on d4 can take on e3, so the square stays: rank index 2 times 8 plus file index
  // 4 is 20.
  const Board kept = read("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const Board plain = read("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(kept.current().en_passant, bit(20));
  EXPECT_EQ(kept.key(), plain.key() ^ hashes[788]);
  EXPECT_EQ(kept.key(), compute_key(kept));

  // Fields that name no square, or a square no double push can have left behind, are ignored.
  for (const char* fen : {"4k3/8/8/8/3pP3/8/8/4K3 b - z9 0", "4k3/8/8/8/3pP3/8/8/4K3 b - e~ 0",
                          "4k3/8/8/8/3pP3/8/8/4K3 b - e4 0", "4k3/8/8/3pP3/8/8/8/4K3 b - e5 0"})
    EXPECT_EQ(read(fen).current().en_passant, 0u) << fen;
}

TEST(Fen, CastlingFieldAndRightsWithoutPieces) {
  const char* base = "r3k2r/8/8/8/8/8/8/R3K2R w ";
  // A dash in first place voids the letters after it, while in the next check a dash after the
  // letters takes nothing away.
  EXPECT_EQ(fen_of(read((std::string(base) + "-KQ - 0").c_str())), std::string(base) + "- - 0");
  EXPECT_EQ(fen_of(read((std::string(base) + "KQkq- - 0").c_str())),
            std::string(base) + "KQkq - 0");
  EXPECT_EQ(fen_of(read((std::string(base) + "qkQKK - 0").c_str())),
            std::string(base) + "KQkq - 0");
  // A right whose king or rook is not at home is dropped: the generator trusts the rights.
  EXPECT_EQ(fen_of(read("4k3/8/8/8/8/8/8/R4K1R w KQkq - 0")), "4k3/8/8/8/8/8/8/R4K1R w - - 0");
  // White has a rook on h1 but none on a1, Black one on a8 but none on h8, so of KQkq only K and q
  // are left.
  EXPECT_EQ(fen_of(read("r3k3/8/8/8/8/8/8/4K2R w KQkq - 0")), "r3k3/8/8/8/8/8/8/4K2R w Kq - 0");
  const Board b = read("4k3/8/8/8/8/8/8/R4K1R w KQkq - 0");
  EXPECT_EQ(b.key(), compute_key(b));
}

TEST(Fen, PositionsTheEngineCannotPlayFromAreRefused) {
  // The second field is the reason expected, empty for an accepted position. Seven queens without
  // pawns need six promotions, which eight pawns can supply. The same seven beside eight pawns
  // would need 6 + 8 = 14 pawns and are refused, although that side has just the usual 16 men.
  const char* rows[][2] = {
      {"8/8/8/8/8/8/8/8 w - -", "FEN position needs exactly one king per side"},
      {"4k3/8/8/8/8/8/8/8 w - -", "FEN position needs exactly one king per side"},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", "FEN position needs exactly one king per side"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", "FEN position has a pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 w - -", "FEN position has a pawn on the first or last rank"},
      {"QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 w - -",
       "FEN position has more pieces than a game can reach"},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w - -",
       "FEN position has more pieces than a game can reach"},
      {"4k3/8/8/8/8/8/8/4K2r b - -", "FEN position has the side not to move in check"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", ""},
      // Nine queens, two rooks, bishops and knights: every pawn promoted, still a game.
      {"4k3/8/8/8/8/8/8/QQQQKQQQ w - -", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(refusal(r[0]), r[1]) << r[0];
}

using FenDeath = testing::Test;
TEST(FenDeath, SyntaxErrorsEndTheProcessWithTheirMessage) {
  // Messages are matched as regular expressions, hence the escaped brackets. A rank must add up to
  // eight squares: 4K4 gives 4 + 1 + 4 = 9, while 4K209 stops at the 0, which is no count of empty
  // squares.
  const char* rows[][2] = {
      {"8/8/8/8/8/8/8 w - -", "FEN board was not comprised of 8 ranks"},
      {"8/8/8/8/8/8/8/8/8 w - -", "FEN board was not comprised of 8 ranks"},
      {"4k3/8/8/8/8/8/8/4K3 w", "FEN was not comprised of at least 4 parts"},
      {"4k3/8/8/8/8/8/8/4K4 w - -", "FEN rank could not be parsed"},
      {"4k3/8/8/8/8/8/ppppppp2/4K3 w - -", "FEN rank could not be parsed"},
      {"4k3/8/8/8/8/8/8/4K2x w - -", "FEN unknown symbol: x"},
      {"4k3/8/8/8/8/8/8/4K209 w - -", "FEN unknown symbol: 0"},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "FEN unknown symbol: x"},
      {"4k3/8/8/8/8/8/8/4K3 w KX -", "FEN unknown symbol\\(s\\): KX"},
      {"4k3/8/8/8/8/8/8/4K3 w - e", "illegal uci square: e"},
  };
  // Each read runs in a child process, which the parser ends with status 1. EXPECT_EXIT matches
  // standard error only, so the message has to arrive there.
  for (const auto& r : rows)
    EXPECT_EXIT(fatal_on_stderr([&] { read(r[0]); }), testing::ExitedWithCode(1), r[1]) << r[0];
}

// The plus signs mark empty dark squares, so their pattern shifts by one file from rank to rank.
TEST(Diagram, StartPositionPrintsExactly) {
  const Board start = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  testing::internal::CaptureStdout();
  parsing_printboard(&start);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  -----------------\n"
            "8| r n b q k b n r |\n"
            "7| p p p p p p p p |\n"
            "6|   +   +   +   + |\n"
            "5| +   +   +   +   |\n"
            "4|   +   +   +   + |\n"
            "3| +   +   +   +   |\n"
            "2| P P P P P P P P |\n"
            "1| R N B Q K B N R |\n"
            "  -----------------\n"
            "   A B C D E F G H\n"
            "\nhash: 15793853166376870906"
            "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n");
}

TEST(Diagram, ShowsTheEnPassantSquare) {
  const Board b = read("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  testing::internal::CaptureStdout();
  parsing_printboard(&b);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nen passant: e3\nfen: "), std::string::npos) << out;
}

TEST(MoveText, ReadsAndWritesMoveWords) {
  // A move word is the from square, plus the to square times 64, plus the promotion code times
  // 4096, with codes 1 to 4 for queen, rook, bishop and knight. For a7a8q that is 48 + 56 * 64 +
  // 4096 = 7728.
  const struct {
    const char* text;
    Move word;
  } rows[] = {
      {"e2e4", make_move(12, 28)},     {"e1g1", WHITE_SHORT_CASTLE},
      {"e8c8", BLACK_LONG_CASTLE},     {"e7e8q", make_move(52, 60, 1)},
      {"e7e8n", make_move(52, 60, 4)}, {"a2a1r", make_move(8, 0, 2)},
      {"h2g1b", make_move(15, 6, 3)},  {"a7a8q", 7728},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(parsing_move_from_uci(r.text), r.word) << r.text;
    char out[6];
    EXPECT_STREQ(parsing_move_to_text(r.word, out), r.text);
  }
  // A king letter adds nothing; an unknown fifth character, even a blank, is code 6; a sixth
  // character means no promotion at all.
  EXPECT_EQ(parsing_move_from_uci("e7e8k"), make_move(52, 60));
  EXPECT_EQ(parsing_move_from_uci("e7e8x"), make_move(52, 60, 6));
  EXPECT_EQ(parsing_move_from_uci("e2e4 "), make_move(12, 28, 6));
  EXPECT_EQ(parsing_move_from_uci("e7e8qq"), make_move(52, 60));
  EXPECT_EXIT(fatal_on_stderr([] { parsing_move_from_uci("e2e"); }), testing::ExitedWithCode(1),
              "illegal uci move: e2e");
}

TEST(MoveText, BestMoveLine) {
  testing::internal::CaptureStdout();
  // Move 0 prints as none, and a ponder move of 0 is left out. The word 1804 is e2e4: 12 + 28 *
  // 64.
  parsing_printbestmove(0, 0);
  parsing_printbestmove(1804, 0);
  parsing_printbestmove(1804, parsing_move_from_uci("e7e5"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "bestmove none\nbestmove e2e4\nbestmove e2e4 ponder e7e5\n");
}

TEST(MoveText, LegalityOfMoveWords) {
  const Board start = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* text : {"e2e4", "g1f3", "a2a3"})
    EXPECT_TRUE(parsing_is_valid_move(&start, parsing_move_from_uci(text))) << text;
  // In order: a pawn going three squares, an empty from square, castling through its own pieces, a
  // move to the same square, a pawn of the side not to move, a promotion short of the last rank,
  // and promotion code 6.
  for (const char* text : {"e2e5", "a3a4", "e1g1", "h1h1", "e7e5", "e2e4q", "e7e8x"})
    EXPECT_FALSE(parsing_is_valid_move(&start, parsing_move_from_uci(text))) << text;
  EXPECT_FALSE(parsing_is_valid_move(&start, MOVE_NONE));
}

}  // namespace
