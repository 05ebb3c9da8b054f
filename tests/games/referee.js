'use strict';
// The referee: the game's position under an independent rules library, which judges every move
// an engine sends as UCI text and says when the game is over by the rules. Standard chess uses
// chess.js; Chess960 uses chessops, where castling is written king-takes-rook.

const { Chess } = require('chess.js');

const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// Plays a UCI move text on a chess.js board; null when it is not legal there.
function tryMove(chess, text) {
  if (!UCI_MOVE.test(text)) return null;
  try {
    return chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
  } catch {
    return null;
  }
}

// The first rule that ends the game, as a result and its reason; null while it goes on.
function rulesEnding(r) {
  if (r.isCheckmate()) return { result: r.turn() === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
  if (r.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (r.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (r.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (r.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  return null;
}

class Referee {
  constructor(fen = null) {
    this.chess = fen ? new Chess(fen) : new Chess();
    this.startFen = fen;
    this.sans = [];
  }

  // Plays a move given as UCI text; false (and no change) when it is not legal.
  play(text) {
    const mv = tryMove(this.chess, text);
    if (!mv) return false;
    this.sans.push(mv.san);
    return true;
  }

  isLegal(text) {
    return this.copy().play(text);
  }

  // The position alone, without the history behind it.
  copy() {
    return new Referee(this.chess.fen());
  }

  turn() { return this.chess.turn(); }
  fen() { return this.chess.fen(); }
  moveNumber() { return this.chess.moveNumber(); }
  isCheckmate() { return this.chess.isCheckmate(); }
  isStalemate() { return this.chess.isStalemate(); }
  isInsufficientMaterial() { return this.chess.isInsufficientMaterial(); }
  isThreefoldRepetition() { return this.chess.isThreefoldRepetition(); }
  isDrawByFiftyMoves() { return this.chess.isDrawByFiftyMoves(); }
  isGameOver() { return this.chess.isGameOver(); }
  ending() { return rulesEnding(this); }
}

// chessops is an ES module: loaded once, before the first Chess960 game.
let ops = null;
async function loadChess960() {
  if (ops) return;
  const [core, fen, san] = await Promise.all([import('chessops'), import('chessops/fen'), import('chessops/san')]);
  ops = { ...core, ...fen, ...san };
}

class Referee960 {
  constructor(fen = START_FEN, positions = null) {
    if (!ops) throw new Error('loadChess960() must come before the first Chess960 game');
    const setup = ops.parseFen(fen);
    if (setup.isErr) throw new Error(`bad FEN "${fen}": ${setup.error.message}`);
    const pos = ops.Chess.fromSetup(setup.value);
    if (pos.isErr) throw new Error(`impossible position "${fen}": ${pos.error.message}`);
    this.pos = pos.value;
    this.startFen = fen;
    this.sans = [];
    this.seen = positions || new Map();
    if (!positions) this.count();
  }

  key() {
    return ops.makeFen(this.pos.toSetup(), { epd: true });
  }

  count() {
    const k = this.key();
    this.seen.set(k, (this.seen.get(k) || 0) + 1);
  }

  // The move when `text` is legal here as it stands: castling only as the king onto its rook.
  legalMove(text) {
    if (!UCI_MOVE.test(text)) return null;
    const mv = ops.parseUci(text);
    if (!mv || !this.pos.isLegal(mv) || !this.pos.dests(mv.from).has(mv.to)) return null;
    return mv;
  }

  play(text) {
    const mv = this.legalMove(text);
    if (!mv) return false;
    this.sans.push(ops.makeSan(this.pos, mv));
    this.pos.play(mv);
    this.count();
    return true;
  }

  isLegal(text) {
    return this.legalMove(text) !== null;
  }

  copy() {
    return new Referee960(this.fen());
  }

  turn() { return this.pos.turn === 'white' ? 'w' : 'b'; }
  // Shredder-FEN: castling rights named by the files of the rooks.
  fen() { return shredderFen(ops.makeFen(this.pos.toSetup())); }
  moveNumber() { return this.pos.fullmoves; }
  isCheckmate() { return this.pos.isCheckmate(); }
  isStalemate() { return this.pos.isStalemate(); }
  isInsufficientMaterial() { return this.pos.isInsufficientMaterial(); }
  isThreefoldRepetition() { return this.seen.get(this.key()) >= 3; }
  isDrawByFiftyMoves() { return this.pos.halfmoves >= 100; }
  isGameOver() { return this.ending() !== null; }
  ending() { return rulesEnding(this); }
}

// A FEN rank as eight squares, '.' for an empty one.
function squares(row) {
  let out = '';
  for (const ch of row) out += /\d/.test(ch) ? '.'.repeat(Number(ch)) : ch;
  return out;
}

// A FEN's castling field in Shredder form ("HAha"); X-FEN's KQkq name the outermost rooks.
function shredderFen(fen) {
  const f = fen.split(' ');
  if (f[2] === '-' || !/[KQkq]/.test(f[2])) return fen;
  const rows = f[0].split('/');
  const side = (rank, rook, king, letters, upper) => {
    const sq = squares(rank);
    const k = sq.indexOf(king);
    let out = '';
    if (letters.includes(upper ? 'K' : 'k')) {
      const r = sq.lastIndexOf(rook);
      if (r > k) out += 'abcdefgh'[r];
    }
    for (const ch of letters) if (/[a-h]/i.test(ch) && ch !== 'k' && ch !== 'q' && ch !== 'K' && ch !== 'Q') out += ch.toLowerCase();
    if (letters.includes(upper ? 'Q' : 'q')) {
      const r = sq.indexOf(rook);
      if (r >= 0 && r < k) out += 'abcdefgh'[r];
    }
    return upper ? out.toUpperCase() : out;
  };
  const white = f[2].replace(/[a-z]/g, '');
  const black = f[2].replace(/[A-Z]/g, '');
  f[2] = side(rows[7], 'R', 'K', white, true) + side(rows[0], 'r', 'k', black, false) || '-';
  return f.join(' ');
}

// Chess960 start position number n (0..959) in the usual numbering, as a FEN with Shredder
// castling rights; 518 is the standard array.
function chess960Fen(n) {
  const sq = Array(8).fill(null);
  const free = () => sq.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  sq[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  sq[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  sq[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const KNIGHTS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];
  const f = free();
  for (const k of KNIGHTS[n]) sq[f[k]] = 'N';
  const [r1, k, r2] = free();
  sq[r1] = 'R';
  sq[k] = 'K';
  sq[r2] = 'R';
  const back = sq.join('');
  const rights = `${'ABCDEFGH'[r2]}${'ABCDEFGH'[r1]}${'abcdefgh'[r2]}${'abcdefgh'[r1]}`;
  return `${back.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${back} w ${rights} - 0 1`;
}

// The same FEN with X-FEN castling rights (KQkq for the outermost rooks, files otherwise).
function xFen(fen) {
  const f = fen.split(' ');
  if (f[2] === '-' || /[KQkq]/.test(f[2])) return fen;
  const rows = f[0].split('/');
  const name = (letter) => {
    const white = letter === letter.toUpperCase();
    const row = squares(white ? rows[7] : rows[0]);
    const rook = white ? 'R' : 'r';
    const file = letter.toLowerCase().charCodeAt(0) - 97;
    const king = row.indexOf(white ? 'K' : 'k');
    const outer = file > king ? row.lastIndexOf(rook) === file : row.indexOf(rook) === file;
    if (!outer) return letter;
    const side = file > king ? 'k' : 'q';
    return white ? side.toUpperCase() : side;
  };
  const letters = [...f[2]].map(name);
  const order = (c) => 'KQABCDEFGHkqabcdefgh'.indexOf(c);
  f[2] = letters.sort((a, b) => order(a) - order(b)).join('');
  return f.join(' ');
}

module.exports = { START_FEN, UCI_MOVE, tryMove, Referee, Referee960, loadChess960, chess960Fen, shredderFen, xFen };
