'use strict';
// The match command line for any two UCI engines, for strength tests and soak runs (match.js
// plays it): a clock, fixed nodes or fixed depth a move; openings with both colours; games in
// parallel. Prints the running and the final score from engine 1's side, the Elo difference,
// and every engine's faults and timing margins.
//
// usage: node arena.js --engine1 PATH --engine2 PATH [options]; see HELP or the README.

const match = require('./match');

const HELP = `usage: node arena.js --engine1 PATH --engine2 PATH [options]
  --engineN PATH        the engines (N is 1 or 2); results are from engine 1's side
  --nameN NAME          a name for the reports (default: the file's name)
  --optionsN "A=v,B=w"  UCI options, name=value separated by commas (names may hold spaces);
                        may be repeated
  --ponderN on|off      pondering (default off): "go ponder" on the expected reply
  --tc BASE+INC         clock in seconds, e.g. 10+0.1 (default), 1+0.01, 60
  --nodes N | --depth N a fixed number of nodes or a fixed depth a move instead of a clock
  --games N             number of games (default 100)
  --concurrency N       games at a time, each with its own two engine processes (default 1)
  --openings FILE       FEN or EPD lines, or lines of UCI moves (default: the built-in lines)
  --shuffle             play the openings in a random order
  --chess960            Chess960: random start positions, UCI_Chess960 on both engines
  --positions N,N,...   Chess960 start positions by number (0..959) instead of random ones
  --xfen                Chess960 FENs with X-FEN castling rights (default Shredder-FEN)
  --margin MS           time over the clock a move may take before it loses on time (default 100)
  --stall-ms MS         wait for a reply to a fixed-nodes or fixed-depth search (default 60000)
  --max-moves N         draw at move N (default off)
  --resign MOVES,CP     adjudicate a win when both engines' scores agree on CP or more for
                        MOVES moves each (default off)
  --draw MOVE,MOVES,CP  adjudicate a draw from move MOVE when both engines' scores stay within
                        CP of 0 for MOVES moves each (default off)
  --sprt ELO0,ELO1[,ALPHA,BETA]  stop once the test accepts one of the bounds (default 0.05,0.05)
  --restart             fresh engine processes for every game (default: after a fault only)
  --sanitizer           look for sanitizer reports in the engines' standard error
  --pgn FILE            write the games
  --json FILE           write the final figures
  --quiet               no line per game
  --verbose             show every line sent and received
Exit status 1 when engine 1, the engine under test, had a fault; 2 when the match cannot run.`;

function usage(msg) {
  console.error(`arena.js: ${msg}`);
  console.error(HELP);
  process.exit(2);
}

// "A=1,Move Overhead=100" as [name, value] pairs.
function parseOptions(text) {
  const out = [];
  for (const part of text.split(',')) {
    if (!part.trim()) continue;
    const eq = part.indexOf('=');
    if (eq <= 0) usage(`option "${part}" is not name=value`);
    out.push([part.slice(0, eq).trim(), part.slice(eq + 1).trim()]);
  }
  return out;
}

function parseArgs(argv) {
  const o = match.defaults();
  const int = (a, v, min = 0) => {
    const n = Number(v);
    if (v === undefined || !Number.isInteger(n) || n < min) usage(`bad value for ${a}: ${v}`);
    return n;
  };
  const nums = (a, v, count) => {
    const list = String(v ?? '').split(',').map(Number);
    if (!count.includes(list.length) || list.some((x) => !Number.isFinite(x))) usage(`bad value for ${a}: ${v}`);
    return list;
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const m = /^--(engine|name|options|ponder)([12])$/.exec(a);
    if (m) {
      const e = o.engines[Number(m[2]) - 1];
      const v = argv[++i];
      if (v === undefined) usage(`${a} needs a value`);
      if (m[1] === 'engine') e.file = v;
      else if (m[1] === 'name') e.name = v;
      else if (m[1] === 'options') e.options.push(...parseOptions(v));
      else if (v === 'on' || v === 'off') e.ponder = v === 'on';
      else usage(`${a} takes on or off`);
      continue;
    }
    switch (a) {
      case '--tc': {
        const t = /^(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(argv[++i] || '');
        if (!t) usage('--tc takes BASE+INC in seconds, e.g. 10+0.1');
        o.tc = { base: Math.round(Number(t[1]) * 1000), inc: Math.round(Number(t[2] || 0) * 1000) };
        break;
      }
      case '--nodes': o.nodes = int(a, argv[++i], 1); break;
      case '--depth': o.depth = int(a, argv[++i], 1); break;
      case '--games': o.games = int(a, argv[++i], 1); break;
      case '--concurrency': o.concurrency = int(a, argv[++i], 1); break;
      case '--openings': o.openings = argv[++i]; break;
      case '--shuffle': o.shuffle = true; break;
      case '--chess960': o.chess960 = true; break;
      case '--positions': o.positions = nums(a, argv[++i], [...Array(960).keys()].map((k) => k + 1)); break;
      case '--xfen': o.xfen = true; break;
      case '--margin': o.margin = int(a, argv[++i]); break;
      case '--stall-ms': o.stallMs = int(a, argv[++i], 1); break;
      case '--max-moves': o.maxMoves = int(a, argv[++i]); break;
      case '--resign': { const [moves, cp] = nums(a, argv[++i], [2]); o.resign = { moves, cp }; break; }
      case '--draw': { const [from, moves, cp] = nums(a, argv[++i], [3]); o.draw = { from, moves, cp }; break; }
      case '--sprt': {
        const [elo0, elo1, alpha = 0.05, beta = 0.05] = nums(a, argv[++i], [2, 4]);
        if (!(elo1 > elo0) || !(alpha > 0 && alpha < 0.5) || !(beta > 0 && beta < 0.5)) usage('--sprt needs ELO0 < ELO1 and 0 < ALPHA, BETA < 0.5');
        o.sprt = { elo0, elo1, alpha, beta };
        break;
      }
      case '--restart': o.restart = true; break;
      case '--sanitizer': o.sanitizer = true; break;
      case '--pgn': o.pgn = argv[++i]; break;
      case '--json': o.json = argv[++i]; break;
      case '--quiet': o.quiet = true; break;
      case '--verbose': o.verbose = true; break;
      case '--help': console.log(HELP); process.exit(0); break;
      default: usage(`unknown argument ${a}`);
    }
  }
  const wrong = match.check(o);
  if (wrong) usage(wrong);
  return o;
}

match.play(parseArgs(process.argv.slice(2)), 'arena.js');
