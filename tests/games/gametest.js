'use strict';
// The game test: Tavrel against a peer engine under a short clock, a match (match.js) with
// fixed settings. Each pair of games (one with each colour) sets Tavrel's Ponder and OwnBook
// by turns; games without the book start from short opening lines; a clearly won game is
// adjudicated, a long one drawn. Any fault of Tavrel (illegal move, crash, hang, loss on time,
// sanitizer report, an option it does not offer) fails.
//
// usage: node gametest.js --engine PATH [--opponent PATH] [--games N] [--concurrency N]
//          [--base MS] [--inc MS] [--margin MS] [--hash MB] [--max-moves N]
//          [--win-cp CP] [--win-moves N] [--option NAME=VALUE]... [--sanitizer] [--pgn FILE]
//          [--verbose]

const path = require('path');
const match = require('./match');
const openings = require('./openings');

// Short openings for the games without Tavrel's book, each played with both colours.
const OPENINGS = [
  '',
  'e2e4 e7e5 g1f3 b8c6',
  'd2d4 d7d5 c2c4 e7e6',
  'e2e4 c7c5 g1f3 d7d6',
  'c2c4 e7e5 b1c3 g8f6',
  'e2e4 e7e6 d2d4 d7d5',
  'd2d4 g8f6 c2c4 g7g6',
  'e2e4 c7c6 d2d4 d7d5',
  'g1f3 d7d5 g2g3 c7c5',
  'e2e4 d7d5 e4d5 d8d5',
];

// Tavrel's Ponder and OwnBook, a pair of games each by turns; its book opens from the start.
const PLANS = [[true, true], [true, false], [false, true], [false, false]].map(([ponder, book]) => ({
  label: [ponder ? 'ponder' : null, book ? 'book' : null].filter(Boolean).join('+') || 'plain',
  ponder, options: [['OwnBook', book]], fromStart: book,
}));

const USAGE = `usage: node gametest.js --engine PATH [--opponent PATH] [--games N] [--concurrency N]
         [--base MS] [--inc MS] [--margin MS] [--hash MB] [--max-moves N]
         [--win-cp CP] [--win-moves N] [--option NAME=VALUE]... [--sanitizer] [--pgn FILE] [--verbose]`;

function usage(msg) {
  console.error(`gametest.js: ${msg}`);
  console.error(USAGE);
  process.exit(2);
}

function parseArgs(argv) {
  const t = {
    engine: null, opponent: '/usr/games/glaurung', games: 20, concurrency: 2, base: 2000, inc: 50,
    margin: 100, hash: 32, maxMoves: 200, winCp: 800, winMoves: 4, sanitizer: false, pgn: null,
    verbose: false, options: [],
  };
  const numeric = {
    '--games': 'games', '--concurrency': 'concurrency', '--base': 'base', '--inc': 'inc',
    '--margin': 'margin', '--hash': 'hash', '--max-moves': 'maxMoves', '--win-cp': 'winCp',
    '--win-moves': 'winMoves',
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--engine') t.engine = argv[++i];
    else if (a === '--opponent') t.opponent = argv[++i];
    else if (a === '--pgn') t.pgn = argv[++i];
    else if (a === '--option') {
      const text = argv[++i] || '';
      const eq = text.indexOf('=');
      if (eq <= 0) usage(`bad value for --option: ${text}`);
      t.options.push([text.slice(0, eq), text.slice(eq + 1)]);
    } else if (a === '--sanitizer') t.sanitizer = true;
    else if (a === '--verbose') t.verbose = true;
    else if (numeric[a]) {
      const v = Number(argv[++i]);
      if (!Number.isInteger(v) || v < 0) usage(`bad value for ${a}`);
      t[numeric[a]] = v;
    } else if (!t.engine && !a.startsWith('--')) t.engine = a;
    else usage(`unknown argument ${a}`);
  }
  if (!t.engine) usage('no engine given');
  if (t.games < 1 || t.concurrency < 1) usage('need at least one game and one worker');
  return t;
}

// The match the game test plays.
function settings(t) {
  const o = match.defaults();
  const [tavrel, peer] = o.engines;
  Object.assign(tavrel, { file: t.engine, name: 'tavrel', options: [['Hash', t.hash], ...t.options], plans: PLANS, strict: true });
  Object.assign(peer, {
    file: t.opponent, name: path.basename(t.opponent),
    options: [['Threads', 1], ['Hash', 16], ['OwnBook', 'false']],
  });
  Object.assign(o, {
    tc: { base: t.base, inc: t.inc }, games: t.games, concurrency: t.concurrency, margin: t.margin,
    openingSet: openings.fromMoves(OPENINGS), maxMoves: t.maxMoves, resign: { moves: t.winMoves, cp: t.winCp },
    sanitizer: t.sanitizer, pgn: t.pgn, verbose: t.verbose, event: 'game test',
  });
  const wrong = match.check(o);
  if (wrong) usage(wrong);
  return o;
}

match.play(settings(parseArgs(process.argv.slice(2))), 'gametest.js');
