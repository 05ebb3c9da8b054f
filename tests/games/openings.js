'use strict';
// Where match games start: a built-in set of short, balanced opening lines from the main
// openings, or the positions of a file (FEN or EPD lines, or lines of UCI moves), or Chess960
// start positions. Every opening is played twice, once with each engine as White.

const fs = require('fs');
const { Referee, chess960Fen } = require('./referee');

// Three to five moves each side of well-known openings; none gives either side a clear edge.
const BUILT_IN = [
  'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5',
  'e2e4 e7e5 g1f3 b8c6 f1c4 g8f6',
  'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6',
  'e2e4 e7e5 g1f3 b8c6 f1b5 g8f6',
  'e2e4 e7e5 g1f3 b8c6 d2d4 e5d4',
  'e2e4 e7e5 g1f3 b8c6 b1c3 g8f6',
  'e2e4 e7e5 g1f3 g8f6 f3e5 d7d6',
  'e2e4 e7e5 g1f3 d7d6 d2d4 g8f6',
  'e2e4 e7e5 b1c3 g8f6 f2f4 d7d5',
  'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6',
  'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7',
  'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6',
  'e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6',
  'e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6',
  'e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6',
  'e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5',
  'e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 b8c6',
  'e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 a7a6',
  'e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6 b1c3 d7d6',
  'e2e4 c7c5 c2c3 g8f6 e4e5 f6d5',
  'e2e4 c7c5 b1c3 b8c6 g2g3 g7g6',
  'e2e4 c7c5 g1f3 b8c6 f1b5 g7g6',
  'e2e4 e7e6 d2d4 d7d5 b1c3 f8b4',
  'e2e4 e7e6 d2d4 d7d5 b1c3 g8f6',
  'e2e4 e7e6 d2d4 d7d5 b1d2 c7c5',
  'e2e4 e7e6 d2d4 d7d5 e4e5 c7c5',
  'e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5',
  'e2e4 c7c6 d2d4 d7d5 e4e5 c8f5',
  'e2e4 c7c6 d2d4 d7d5 e4d5 c6d5 c2c4 g8f6',
  'e2e4 d7d6 d2d4 g8f6 b1c3 g7g6',
  'e2e4 g7g6 d2d4 f8g7 b1c3 d7d6',
  'e2e4 g8f6 e4e5 f6d5 d2d4 d7d6',
  'e2e4 d7d5 e4d5 d8d5 b1c3 d5a5',
  'e2e4 d7d5 e4d5 d8d5 b1c3 d5d6',
  'd2d4 d7d5 c2c4 e7e6 b1c3 g8f6',
  'd2d4 g8f6 c2c4 e7e6 g1f3 d7d5 b1c3 f8e7',
  'd2d4 d7d5 c2c4 e7e6 b1c3 g8f6 g1f3 f8b4',
  'd2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c4d5 e6d5',
  'd2d4 d7d5 c2c4 e7e6 b1c3 c7c5',
  'd2d4 d7d5 c2c4 d5c4 g1f3 g8f6',
  'd2d4 d7d5 c2c4 c7c6 g1f3 g8f6',
  'd2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 e7e6',
  'd2d4 g8f6 c2c4 e7e6 b1c3 f8b4',
  'd2d4 g8f6 c2c4 e7e6 g1f3 b7b6',
  'd2d4 g8f6 c2c4 e7e6 g1f3 f8b4',
  'd2d4 g8f6 c2c4 e7e6 g2g3 d7d5',
  'd2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6',
  'd2d4 g8f6 c2c4 g7g6 g1f3 f8g7 g2g3 e8g8',
  'd2d4 g8f6 c2c4 g7g6 b1c3 d7d5',
  'd2d4 g8f6 c2c4 c7c5 d4d5 e7e6',
  'd2d4 g8f6 c2c4 c7c5 d4d5 e7e6 b1c3 e6d5 c4d5 d7d6',
  'd2d4 f7f5 g2g3 g8f6 f1g2 e7e6',
  'd2d4 d7d5 c1f4 g8f6 e2e3 e7e6',
  'd2d4 g8f6 g1f3 g7g6 c1f4 f8g7',
  'd2d4 g8f6 g1f3 e7e6 c1g5 c7c5',
  'd2d4 g8f6 c1g5 e7e6 e2e4 h7h6',
  'd2d4 d7d5 g1f3 g8f6 e2e3 e7e6',
  'c2c4 c7c5 b1c3 b8c6 g2g3 g7g6',
  'c2c4 e7e5 b1c3 g8f6 g1f3 b8c6',
  'c2c4 g8f6 b1c3 e7e6 e2e4 d7d5',
  'c2c4 c7c6 e2e4 d7d5',
  'g1f3 d7d5 g2g3 g8f6 f1g2 c7c6',
  'g1f3 d7d5 c2c4 e7e6 g2g3 g8f6',
  'g1f3 g8f6 g2g3 g7g6 f1g2 f8g7',
  'f2f4 d7d5 g1f3 g8f6 e2e3 g7g6',
  'b2b3 e7e5 c1b2 b8c6 e2e3 d7d5',
];

// An opening: `fen` null for the standard start, then `moves` (UCI text) from there.
function fromLine(line, where) {
  const fields = line.trim().split(/\s+/).filter(Boolean);
  if (fields.length && fields[0].includes('/')) {
    // FEN, or EPD: four fields and operations, whose move counters may be given as hmvc/fmvn.
    const fen = fields.slice(0, 4);
    const rest = line.trim().split(/\s+/).slice(4).join(' ');
    const m6 = /^(\d+) (\d+)\b/.exec(rest);
    if (m6) fen.push(m6[1], m6[2]);
    else {
      const h = /\bhmvc (\d+)/.exec(rest);
      const f = /\bfmvn (\d+)/.exec(rest);
      fen.push(h ? h[1] : '0', f ? f[1] : '1');
    }
    return { fen: fen.join(' '), moves: [], label: where };
  }
  return { fen: null, moves: fields, label: where };
}

// Checks that every opening is legal and not over, under the referee the games will use.
function check(openings, makeReferee) {
  for (const o of openings) {
    let ref;
    try {
      ref = makeReferee(o.fen);
    } catch (e) {
      throw new Error(`${o.label}: ${e.message}`);
    }
    for (const m of o.moves) if (!ref.play(m)) throw new Error(`${o.label}: "${m}" is not legal in ${ref.fen()}`);
    if (ref.isGameOver()) throw new Error(`${o.label}: the game is already over`);
  }
  return openings;
}

// Lines of UCI moves from the start (an empty line is the start itself), named by their number.
function fromMoves(lines) {
  return check(lines.map((l, i) => fromLine(l, `opening ${i + 1}`)), (fen) => new Referee(fen));
}

function builtIn() {
  return fromMoves(BUILT_IN);
}

// A file of openings: FEN or EPD lines, or lines of UCI moves from the start; # starts a comment.
function fromFile(file, makeReferee) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const out = [];
  lines.forEach((raw, i) => {
    const line = raw.replace(/#.*/, '').trim();
    if (line) out.push(fromLine(line, `${file}:${i + 1}`));
  });
  if (!out.length) throw new Error(`${file} holds no openings`);
  return check(out, makeReferee);
}

// Chess960 start positions: the numbers given, or `count` drawn at random from the 960.
function chess960(numbers, count) {
  const list = numbers || Array.from({ length: count }, () => Math.floor(Math.random() * 960));
  return list.map((n) => ({ fen: chess960Fen(n), moves: [], label: `Chess960 #${n}` }));
}

module.exports = { builtIn, fromMoves, fromFile, chess960 };
