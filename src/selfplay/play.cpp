#include "selfplay/play.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

// An opening whose first search scores beyond this is drawn again: random plies often hang a
// piece, and such games teach little.
constexpr int OPENING_LIMIT = 400;
constexpr int OPENING_TRIES = 1000;
// Won: this score or more for the same side at this many plies in a row. Positions scored
// past it are left out.
constexpr int WIN_SCORE = 1000;
constexpr int WIN_PLIES = 4;
// Drawn: from this ply of the game on, scores within DRAW_SCORE at this many plies in a row.
constexpr int DRAW_FROM_PLY = 80;
constexpr int DRAW_SCORE = 10;
constexpr int DRAW_PLIES = 10;
// Drawn in any case at this length.
constexpr int MAX_PLIES = 800;

// The search's own ply limit bounds it.
constexpr uint8_t NO_DEPTH_LIMIT = 255;

// No pawn, rook or queen, and at most one minor piece on the board.
bool insufficient_material(const Board& b) {
  int minors = 0;
  for (const Side& s : b.sides) {
    if (s.pieces[PAWN] | s.pieces[ROOK] | s.pieces[QUEEN]) return false;
    minors += popcount(s.pieces[BISHOP] | s.pieces[KNIGHT]);
  }
  return minors <= 1;
}

}  // namespace

int selfplay_search(const Board& board, uint64_t nodes, Move* move) {
  SearchLimits limits;
  limits.nodes = nodes;
  search_limits_set(limits);
  *move = search_run(SearchType::strong, &board, NO_DEPTH_LIMIT, false);
  return strong_last_score();
}

void selfplay_forget() {
  transpositions_clear();
  search_forget();
}

PackedResult selfplay_game(const OpeningSet& set, const SelfplaySettings& settings, uint64_t index,
                           std::vector<PackedPosition>* records) {
  SelfplayRandom random(settings.seed, index);
  selfplay_forget();
  Opening opening;
  Move move = MOVE_NONE;
  int score = 0;
  for (int tries = 0;; tries++) {
    // After many tries the set's positions themselves, which all have moves.
    const int plies = settings.plies + static_cast<int>(random.below(2));
    if (!openings_random(set, random, tries < OPENING_TRIES ? plies : 0, &opening)) continue;
    score = selfplay_search(opening.board, settings.nodes, &move);
    if (std::abs(score) <= OPENING_LIMIT || tries >= OPENING_TRIES) break;
  }

  Board board = opening.board;
  int fullmove = opening.fullmove;
  const size_t first = records->size();
  // Keys since the last capture or pawn move, for the threefold repetition.
  std::vector<uint64_t> keys{board.key()};
  int win_run = 0, win_side = 0, draw_run = 0;
  PackedResult result = DRAWN;
  uint32_t moves[MAX_MOVES];
  for (int ply = 0;; ply++) {
    if (ply > 0) {
      if (movegen_generate_all(&board, moves) == 0) {
        if (in_check(board)) result = board.to_move == WHITE ? BLACK_WON : WHITE_WON;
        break;
      }
      if (board.halfmove_clock >= 100 || insufficient_material(board) || ply >= MAX_PLIES ||
          std::count(keys.begin(), keys.end(), board.key()) >= 3)
        break;
      score = selfplay_search(board, settings.nodes, &move);
    }
    const int white = board.to_move == WHITE ? score : -score;
    const int side = white > 0 ? 1 : -1;
    win_run = std::abs(score) >= WIN_SCORE ? (side == win_side ? win_run + 1 : 1) : 0;
    win_side = side;
    if (win_run >= WIN_PLIES) {
      result = side > 0 ? WHITE_WON : BLACK_WON;
      break;
    }
    draw_run = ply >= DRAW_FROM_PLY && std::abs(score) <= DRAW_SCORE ? draw_run + 1 : 0;
    if (draw_run >= DRAW_PLIES) break;
    if (!in_check(board) && !move_is_capture(board, move) && move_promo(move) == 0 &&
        std::abs(score) < WIN_SCORE)
      records->push_back(packed_from_board(board, fullmove, white, DRAWN));
    if (board.to_move == BLACK) fullmove++;
    makemove_makef(&board, move);
    if (board.halfmove_clock == 0) keys.clear();
    keys.push_back(board.key());
  }
  for (size_t i = first; i < records->size(); i++) (*records)[i].bytes[30] = result;
  return result;
}
