'use strict';
// Matches between any two UCI engines, for strength tests and soak runs: a clock (base +
// increment), fixed nodes or fixed depth a move; openings played with both colours; games in
// parallel, each worker with its own pair of engine processes. The referee and the protocol
// rules are the game test's (referee.js, uci.js). Prints the running and the final score from
// engine 1's side, the Elo difference, and every engine's faults and timing margins.
//
// usage: node arena.js --engine1 PATH --engine2 PATH [options]; see usage() or the README.

const fs = require('fs');
const path = require('path');
const uci = require('./uci');
const { Fault, parseScore, parseBestmove, now } = uci;
const { Referee, Referee960, loadChess960, xFen } = require('./referee');
const openings = require('./openings');
const stats = require('./stats');

const FAULT_KINDS = ['illegal', 'crash', 'no-bestmove', 'time', 'stall', 'protocol', 'sanitizer'];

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
  const o = {
    engines: [{ file: null, name: null, options: [], ponder: false }, { file: null, name: null, options: [], ponder: false }],
    tc: { base: 10000, inc: 100 }, nodes: null, depth: null, games: 100, concurrency: 1,
    openings: null, shuffle: false, chess960: false, positions: null, xfen: false, margin: 100,
    stallMs: 60000, maxMoves: 0, resign: null, draw: null, sprt: null, restart: false,
    sanitizer: false, pgn: null, json: null, quiet: false, verbose: false,
  };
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
  if (o.nodes && o.depth) usage('--nodes and --depth exclude each other');
  if (o.positions && !o.chess960) usage('--positions is for --chess960');
  if (o.positions && o.positions.some((n) => !Number.isInteger(n) || n < 0 || n > 959)) usage('Chess960 positions are numbered 0 to 959');
  o.engines.forEach((e, k) => {
    if (!e.file) usage(`no --engine${k + 1}`);
    try {
      fs.accessSync(e.file, fs.constants.X_OK);
    } catch {
      usage(`engine ${k + 1}, ${e.file}, is not an executable file`);
    }
    e.name = e.name || path.basename(e.file);
  });
  if (o.engines[0].name === o.engines[1].name) o.engines.forEach((e, k) => { e.name = `${e.name}-${k + 1}`; });
  return o;
}

// One engine of the match: its settings, its process (one per worker) and its figures.
class Player {
  constructor(settings, env) {
    Object.assign(this, settings);
    this.env = env;
    this.faults = Object.fromEntries(FAULT_KINDS.map((k) => [k, 0]));
    this.maxOverrun = -Infinity;
    this.minClock = Infinity;
    this.slowestMove = 0;
    this.maxStopReply = 0;
    this.ponderStats = { hits: 0, misses: 0, early: 0 };
    this.started = false;
    this.warned = false;
  }
}

class Arena {
  constructor(o) {
    this.o = o;
    this.timed = !o.nodes && !o.depth;
    const env = { ...process.env };
    if (o.sanitizer) {
      env.ASAN_OPTIONS = env.ASAN_OPTIONS || 'detect_leaks=0';
      env.UBSAN_OPTIONS = env.UBSAN_OPTIONS || 'print_stacktrace=1';
    }
    this.players = o.engines.map((e) => new Player(e, env));
    this.results = [];
    this.score = { w: 0, d: 0, l: 0 };
    this.endings = {};
    this.stopped = null;
    this.Ref = o.chess960 ? Referee960 : Referee;
  }

  async setup() {
    const o = this.o;
    if (o.chess960) await loadChess960();
    const makeRef = (fen) => new this.Ref(fen || undefined);
    if (o.openings) this.openings = openings.fromFile(o.openings, makeRef);
    else if (o.chess960) this.openings = openings.chess960(o.positions, Math.ceil(o.games / 2));
    else this.openings = openings.builtIn();
    if (o.shuffle) {
      for (let i = this.openings.length - 1; i > 0; i--) {
        const j = Math.floor(Math.random() * (i + 1));
        [this.openings[i], this.openings[j]] = [this.openings[j], this.openings[i]];
      }
    }
  }

  limitText() {
    const o = this.o;
    if (o.nodes) return `${o.nodes} nodes a move`;
    if (o.depth) return `depth ${o.depth} a move`;
    return `${o.tc.base / 1000}+${o.tc.inc / 1000} s, margin ${o.margin} ms`;
  }

  fault(n, player, kind, detail, engine) {
    player.faults[kind]++;
    console.log(`FAULT [${kind}] game ${n}, ${player.name}: ${detail}`);
    if (engine) {
      console.log(`  last exchange with ${engine.label}:`);
      for (const l of engine.tail.slice(-12)) console.log(`    ${l}`);
    }
  }

  checkSanitizer(n, player, engine) {
    if (!this.o.sanitizer || !engine) return false;
    const rep = engine.newSanitizerReports();
    if (!rep) return false;
    this.fault(n, player, 'sanitizer', `sanitizer report in standard error:\n${rep.split('\n').slice(0, 30).join('\n')}`);
    return true;
  }

  // Starts a player's engine with its options: the engine, or null after a fault. An engine
  // that never worked at all ends the match.
  async start(n, p) {
    const o = this.o;
    const engine = new uci.Engine(`${p.name}#${n}`, p.file, p.env, o.verbose);
    const options = [...p.options, ['Ponder', p.ponder]];
    if (o.chess960) options.push(['UCI_Chess960', 'true']);
    try {
      const unknown = await uci.handshake(engine, options);
      if (o.chess960 && unknown.includes('UCI_Chess960')) throw new Error(`it has no UCI_Chess960 option: it does not play Chess960`);
      const left = unknown.filter((u) => u !== 'Ponder' && u !== 'UCI_Chess960');
      if (left.length && !p.warned) console.log(`note: ${p.name} has no option ${left.map((u) => `"${u}"`).join(', ')}; not sent`);
      p.warned = true;
      await uci.ready(engine);
      p.started = true;
      return engine;
    } catch (e) {
      await engine.kill();
      if (!(e instanceof Fault) || !p.started) throw new Error(`${p.name} (${p.file}) does not work: ${e.message}`);
      this.fault(n, p, e.kind, e.message, engine);
      return null;
    }
  }

  async quit(n, p, engine) {
    const done = await uci.quitEngine(engine);
    if (!done) this.fault(n, p, 'stall', `${engine.label} did not exit within ${uci.QUIT_MS} ms of "quit"`, engine);
    else if (done.code !== 0) this.fault(n, p, 'crash', `${engine.label} ${engine.describeExit()} after "quit"`, engine);
    this.checkSanitizer(n, p, engine);
    await engine.kill();
  }

  gameConfig(i) {
    return { index: i, opening: this.openings[Math.floor(i / 2) % this.openings.length], firstWhite: i % 2 === 0 };
  }

  // Plays games from the queue with this worker's own pair of engine processes.
  async worker(queue) {
    const [p1] = this.players;
    const mine = this.players.map((p) => ({ p, engine: null }));
    while (queue.length && !this.stopped) {
      const cfg = this.gameConfig(queue.shift());
      const n = cfg.index + 1;
      let failed = null;
      for (const m of mine) {
        if (!m.engine) m.engine = await this.start(n, m.p);
        if (!m.engine) failed = failed || m.p;
      }
      let game;
      if (failed) {
        const firstLoses = failed === p1;
        game = { cfg, result: firstLoses === cfg.firstWhite ? '0-1' : '1-0', reason: `${failed.name} failed to start`, ref: null, broken: new Set() };
      } else {
        game = await this.playGame(cfg, mine.map((m) => m.engine));
      }
      for (const m of mine) {
        if (!m.engine) continue;
        if (this.checkSanitizer(n, m.p, m.engine)) game.broken.add(m.p);
        if (game.broken.has(m.p)) await m.engine.kill();
        else if (this.o.restart) await this.quit(n, m.p, m.engine);
        else continue;
        m.engine = null;
      }
      this.record(game);
    }
    for (const m of mine) if (m.engine) await this.quit('end', m.p, m.engine);
  }

  // The score verdict of both engines' recent scores (White's view), when asked for.
  adjudicate(scores, ref) {
    const { resign, draw } = this.o;
    const recent = (moves) => {
      const need = 2 * moves;
      if (scores.length < need) return null;
      const r = scores.slice(-need);
      return r.some((s) => s === null) ? null : r;
    };
    if (resign) {
      const r = recent(resign.moves);
      if (r && r.every((s) => s >= resign.cp)) return { result: '1-0', reason: 'adjudicated on score' };
      if (r && r.every((s) => s <= -resign.cp)) return { result: '0-1', reason: 'adjudicated on score' };
    }
    if (draw && ref.moveNumber() >= draw.from) {
      const r = recent(draw.moves);
      if (r && r.every((s) => Math.abs(s) <= draw.cp)) return { result: '1/2-1/2', reason: 'adjudicated draw on score' };
    }
    if (this.o.maxMoves && ref.moveNumber() > this.o.maxMoves) return { result: '1/2-1/2', reason: `adjudicated at move ${this.o.maxMoves}` };
    return null;
  }

  async playGame(cfg, engines) {
    const o = this.o;
    const n = cfg.index + 1;
    const [p1, p2] = this.players;
    const white = cfg.firstWhite ? p1 : p2;
    const black = cfg.firstWhite ? p2 : p1;
    const seat = { w: { p: white }, b: { p: black } };
    seat.w.engine = white === p1 ? engines[0] : engines[1];
    seat.b.engine = black === p1 ? engines[0] : engines[1];
    const { opening } = cfg;
    const startFen = opening.fen && o.chess960 && o.xfen ? xFen(opening.fen) : opening.fen;
    const ref = new this.Ref(opening.fen || undefined);
    const moves = [];
    for (const m of opening.moves) {
      ref.play(m);
      moves.push(m);
    }
    const game = { cfg, ref, moves, white, black, result: null, reason: null, broken: new Set(), startFen };
    const finish = (result, reason) => Object.assign(game, { result, reason });
    const loses = (side) => (side === 'w' ? '0-1' : '1-0');
    const clock = { w: o.tc.base, b: o.tc.base };
    const scores = [];

    const positionCmd = (list) => {
      const from = startFen ? `position fen ${startFen}` : 'position startpos';
      return list.length ? `${from} moves ${list.join(' ')}` : from;
    };
    const goArgs = () => {
      if (o.nodes) return `nodes ${o.nodes}`;
      if (o.depth) return `depth ${o.depth}`;
      return `wtime ${Math.max(1, Math.round(clock.w))} btime ${Math.max(1, Math.round(clock.b))} winc ${o.tc.inc} binc ${o.tc.inc}`;
    };

    for (const side of ['w', 'b']) {
      const s = seat[side];
      try {
        s.engine.send('ucinewgame');
        if (s.engine.label !== `${s.p.name}#${n}`) s.engine.label = `${s.p.name}#${n}`;
        await uci.ready(s.engine);
      } catch (e) {
        this.fault(n, s.p, e.kind, e.message, s.engine);
        game.broken.add(s.p);
        return finish(loses(side), `${s.p.name} not ready`);
      }
    }

    // A bestmove that came while pondering, before "ponderhit" or "stop": dropped, and the
    // engine asked afresh, as a tolerant GUI does.
    const early = (s, text) => {
      s.p.ponderStats.early++;
      if (!s.pondering.over || o.verbose) console.log(`note, game ${n}: ${s.p.name} answered "${text}" while pondering`);
      s.pondering = null;
    };
    const stopPondering = async (s) => {
      const answered = s.engine.drain().find((l) => l.text.startsWith('bestmove'));
      if (answered) return early(s, answered.text);
      s.pondering = null;
      s.p.maxStopReply = Math.max(s.p.maxStopReply, await uci.stopSearch(s.engine));
    };
    // Ends the pondering of both sides when the game is over; faults there count, the result stands.
    const wrapUp = async () => {
      for (const side of ['w', 'b']) {
        const s = seat[side];
        if (!s.pondering) continue;
        try {
          await stopPondering(s);
        } catch (e) {
          if (!(e instanceof Fault)) throw e;
          this.fault(n, s.p, e.kind, e.message, s.engine);
          game.broken.add(s.p);
        }
      }
    };

    for (;;) {
      const end = ref.ending() || this.adjudicate(scores, ref);
      if (end) {
        await wrapUp();
        return finish(end.result, end.reason);
      }
      const side = ref.turn();
      const s = seat[side];
      let best;
      try {
        let t0;
        let score = null;
        if (s.pondering) {
          const queued = s.engine.drain();
          for (const l of queued) score = parseScore(l.text) ?? score;
          const answered = queued.find((l) => l.text.startsWith('bestmove'));
          if (answered) {
            early(s, answered.text);
            score = null;
          } else if (s.pondering.move === moves[moves.length - 1]) {
            t0 = s.engine.send('ponderhit');
            s.p.ponderStats.hits++;
            s.pondering = null;
          } else {
            s.p.ponderStats.misses++;
            await stopPondering(s);
            score = null;
          }
        }
        if (t0 === undefined) {
          s.engine.send(positionCmd(moves));
          t0 = s.engine.send(`go ${goArgs()}`);
        }
        const wait = this.timed ? clock[side] + o.margin + uci.HANG_GRACE_MS : o.stallMs;
        const { line, elapsed } = await uci.awaitBestmove(s.engine, t0, wait, (l) => {
          if (l.startsWith('info')) score = parseScore(l) ?? score;
        }, 'stall');
        s.p.slowestMove = Math.max(s.p.slowestMove, elapsed);
        if (this.timed) {
          s.p.maxOverrun = Math.max(s.p.maxOverrun, elapsed - clock[side]);
          clock[side] = uci.chargeClock(s.engine, clock[side], elapsed, o.margin, o.tc.inc);
          s.p.minClock = Math.min(s.p.minClock, clock[side] - o.tc.inc);
        }
        best = parseBestmove(line.text);
        if (!best.move) throw new Fault('protocol', `${s.engine.label} sent "${line.text}" without a move in ${ref.fen()}`);
        if (!ref.play(best.move)) throw new Fault('illegal', `${s.engine.label} played "${best.move}" in ${ref.fen()} (after: ${moves.join(' ') || 'none'})`);
        moves.push(best.move);
        scores.push(score === null ? null : side === 'w' ? score : -score);
        if (best.ponder !== null && !ref.isLegal(best.ponder)) throw new Fault('illegal', `${s.engine.label} proposed ponder move "${best.ponder}" in ${ref.fen()}`);
      } catch (e) {
        if (!(e instanceof Fault)) throw e;
        this.fault(n, s.p, e.kind, e.message, s.engine);
        if (e.kind !== 'time') game.broken.add(s.p);
        s.pondering = null;
        await wrapUp();
        return finish(loses(side), `${s.p.name} ${e.kind === 'time' ? 'lost on time' : `fault (${e.kind})`}`);
      }
      if (s.p.ponder && this.timed && best.ponder && !ref.isGameOver()) {
        const after = ref.copy();
        after.play(best.ponder);
        s.engine.send(positionCmd([...moves, best.ponder]));
        s.engine.send(`go ponder ${goArgs()}`);
        s.pondering = { move: best.ponder, over: after.isGameOver() };
      }
    }
  }

  record(game) {
    const o = this.o;
    const [p1, p2] = this.players;
    this.results[game.cfg.index] = game;
    const firstWhite = game.cfg.firstWhite;
    if (game.result === '1/2-1/2') this.score.d++;
    else if ((game.result === '1-0') === firstWhite) this.score.w++;
    else this.score.l++;
    this.endings[game.reason] = (this.endings[game.reason] || 0) + 1;
    const { w, d, l } = this.score;
    const done = w + d + l;
    let sprt = '';
    if (o.sprt) {
      const t = stats.sprt(w, d, l, o.sprt);
      sprt = `  LLR ${t.llr.toFixed(2)} [${t.lower.toFixed(2)}, ${t.upper.toFixed(2)}]`;
      if (t.verdict && !this.stopped) this.stopped = t.verdict;
    }
    if (!o.quiet) {
      const names = firstWhite ? `${p1.name} - ${p2.name}` : `${p2.name} - ${p1.name}`;
      const plies = game.moves ? game.moves.length : 0;
      const e = stats.elo(w, d, l);
      console.log(`game ${String(game.cfg.index + 1).padStart(4)}: ${names} ${game.result.padEnd(7)} ${game.reason}, ` +
        `${Math.ceil(plies / 2)} moves (${game.cfg.opening.label}) | ${done} played, +${w} =${d} -${l} ` +
        `${(100 * e.score).toFixed(1)}% ${stats.formatElo(e)}${sprt}`);
    }
  }

  pgn() {
    const out = [];
    const o = this.o;
    const tc = o.nodes ? `nodes ${o.nodes}` : o.depth ? `depth ${o.depth}` : `${o.tc.base / 1000}+${o.tc.inc / 1000}`;
    for (const game of this.results) {
      if (!game || !game.ref) continue;
      let body = '';
      const startBlack = game.ref.sans.length && (game.startFen || '').split(' ')[1] === 'b';
      game.ref.sans.forEach((s, k) => {
        const ply = k + (startBlack ? 1 : 0);
        if (ply % 2 === 0) body += `${ply / 2 + 1}. `;
        else if (k === 0) body += `${(ply + 1) / 2}... `;
        body += `${s} `;
      });
      const tags = [`[Event "arena"]`, `[Round "${game.cfg.index + 1}"]`, `[White "${game.white.name}"]`,
        `[Black "${game.black.name}"]`, `[Result "${game.result}"]`, `[Termination "${game.reason}"]`,
        `[TimeControl "${tc}"]`, `[Opening "${game.cfg.opening.label}"]`];
      if (o.chess960) tags.push('[Variant "Chess960"]');
      if (game.startFen) tags.push('[SetUp "1"]', `[FEN "${game.startFen}"]`);
      // Opening moves from the standard start are part of the game's moves.
      out.push(...tags, '', `${body}${game.result}`, '');
    }
    return out.join('\n');
  }

  summary(seconds) {
    const o = this.o;
    const { w, d, l } = this.score;
    const e = stats.elo(w, d, l);
    const fmt = (v) => (Number.isFinite(v) ? `${Math.round(v)} ms` : 'n/a');
    const [p1, p2] = this.players;
    const lines = [];
    lines.push(`${p1.name} vs ${p2.name}: ${w + d + l} games in ${seconds.toFixed(1)} s, ${this.limitText()}${o.chess960 ? ', Chess960' : ''}`);
    if (e) lines.push(`${p1.name}: ${w} wins, ${d} draws, ${l} losses; score ${(100 * e.score).toFixed(1)}% (${w + d / 2}/${w + d + l}); ${stats.formatElo(e)} (95%)`);
    if (o.sprt) {
      const t = stats.sprt(w, d, l, o.sprt);
      lines.push(`SPRT elo0 ${o.sprt.elo0} elo1 ${o.sprt.elo1} alpha ${o.sprt.alpha} beta ${o.sprt.beta}: LLR ${t.llr.toFixed(2)} ` +
        `[${t.lower.toFixed(2)}, ${t.upper.toFixed(2)}] ${t.verdict ? `accepts ${t.verdict}` : 'no verdict yet'}`);
    }
    lines.push(`endings: ${Object.entries(this.endings).map(([r, c]) => `${r} ${c}`).join(', ')}`);
    for (const p of this.players) {
      const total = Object.values(p.faults).reduce((a, b) => a + b, 0);
      lines.push(`${p.name}: faults ${total} (${FAULT_KINDS.map((k) => `${k} ${p.faults[k]}`).join(', ')})`);
      if (this.timed) lines.push(`  lowest clock left ${fmt(p.minClock)}; largest overrun past the clock ${fmt(p.maxOverrun)} (allowed ${o.margin} ms)`);
      lines.push(`  slowest move ${fmt(p.slowestMove)}; slowest reply to "stop" ${p.ponderStats.misses || p.maxStopReply ? fmt(p.maxStopReply) : 'n/a'}` +
        (p.ponder ? `; pondering: ${p.ponderStats.hits} ponderhits, ${p.ponderStats.misses} stopped, ${p.ponderStats.early} answers while pondering` : ''));
    }
    return lines;
  }

  json(seconds) {
    const { w, d, l } = this.score;
    const e = stats.elo(w, d, l);
    return {
      engines: this.players.map((p) => ({
        name: p.name, file: p.file, options: p.options, ponder: p.ponder, faults: p.faults,
        minClockMs: Number.isFinite(p.minClock) ? Math.round(p.minClock) : null,
        maxOverrunMs: Number.isFinite(p.maxOverrun) ? Math.round(p.maxOverrun) : null,
        slowestMoveMs: Math.round(p.slowestMove), maxStopReplyMs: Math.round(p.maxStopReply), pondering: p.ponderStats,
      })),
      limit: this.limitText(), chess960: this.o.chess960, games: w + d + l, wins: w, draws: d, losses: l,
      score: e ? e.score : null, elo: e && Number.isFinite(e.elo) ? e.elo : null,
      eloMargin: e && Number.isFinite(e.margin) ? e.margin : null, endings: this.endings, seconds,
      sprt: this.o.sprt ? { ...this.o.sprt, ...stats.sprt(w, d, l, this.o.sprt) } : null,
    };
  }

  async run() {
    const o = this.o;
    const t0 = now();
    await this.setup();
    const [p1, p2] = this.players;
    const describe = (p) => `${p.name} (${p.file}${p.options.length ? `, ${p.options.map(([k, v]) => `${k}=${v}`).join(', ')}` : ''}${p.ponder ? ', ponder' : ''})`;
    console.log(`arena: ${describe(p1)} vs ${describe(p2)}`);
    console.log(`  ${o.games} games, ${this.limitText()}, ${o.concurrency} at a time, ${this.openings.length} ${o.chess960 && !o.openings ? 'Chess960 positions' : 'openings'}` +
      `${o.sprt ? `, SPRT [${o.sprt.elo0}, ${o.sprt.elo1}]` : ''}`);
    if (!this.timed && this.players.some((p) => p.ponder)) console.log('note: no pondering with a fixed number of nodes or a fixed depth');
    const queue = [...Array(o.games).keys()];
    const workers = [];
    for (let k = 0; k < Math.min(o.concurrency, o.games); k++) workers.push(this.worker(queue));
    await Promise.all(workers);
    const seconds = (now() - t0) / 1000;
    console.log('');
    if (this.stopped) console.log(`SPRT stopped the match: ${this.stopped} accepted`);
    for (const l of this.summary(seconds)) console.log(l);
    if (o.pgn) {
      fs.writeFileSync(o.pgn, this.pgn());
      console.log(`games written to ${o.pgn}`);
    }
    if (o.json) fs.writeFileSync(o.json, `${JSON.stringify(this.json(seconds), null, 2)}\n`);
    // Engine 1 is the one under test: its faults fail the run.
    return Object.values(p1.faults).some((c) => c > 0) ? 1 : 0;
  }
}

async function main() {
  const arena = new Arena(parseArgs(process.argv.slice(2)));
  process.exitCode = await arena.run();
}

main().catch((e) => {
  console.error(`arena.js: ${e.message}`);
  process.exit(2);
});
