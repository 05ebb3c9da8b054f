'use strict';
// Plays whole games between Tavrel and a peer engine over UCI, the way a tournament manager
// does, with chess.js as an independent referee. Every game must end by the rules or by
// adjudication; illegal moves, crashes, hangs, losses on time and sanitizer reports are faults.
//
// usage: node match.js --engine PATH [--opponent PATH] [--games N] [--concurrency N]
//          [--base MS] [--inc MS] [--margin MS] [--hash MB] [--max-moves N]
//          [--option NAME=VALUE]... [--sanitizer] [--pgn FILE] [--verbose]

const fs = require('fs');
const path = require('path');
const uci = require('./uci');
const { Engine, Fault, parseScore, parseBestmove, handshake, ready, now } = uci;
const { Referee } = require('./referee');

const DEFAULTS = {
  engine: null,
  opponent: '/usr/games/glaurung',
  games: 20,
  concurrency: 2,
  base: 2000,
  inc: 50,
  margin: 100,
  hash: 32,
  maxMoves: 200,
  winCp: 800,
  winMoves: 4,
  sanitizer: false,
  pgn: null,
  verbose: false,
  options: [],  // Tavrel's further UCI options, [name, value] pairs
};

// Short openings for the games without Tavrel's book, each played with both colours.
const OPENINGS = [
  [],
  ['e2e4', 'e7e5', 'g1f3', 'b8c6'],
  ['d2d4', 'd7d5', 'c2c4', 'e7e6'],
  ['e2e4', 'c7c5', 'g1f3', 'd7d6'],
  ['c2c4', 'e7e5', 'b1c3', 'g8f6'],
  ['e2e4', 'e7e6', 'd2d4', 'd7d5'],
  ['d2d4', 'g8f6', 'c2c4', 'g7g6'],
  ['e2e4', 'c7c6', 'd2d4', 'd7d5'],
  ['g1f3', 'd7d5', 'g2g3', 'c7c5'],
  ['e2e4', 'd7d5', 'e4d5', 'd8d5'],
];

// Per pair of games (one with each colour): Tavrel's Ponder and OwnBook options.
const SCHEDULE = [
  { ponder: true, book: true },
  { ponder: true, book: false },
  { ponder: false, book: true },
  { ponder: false, book: false },
];

function parseArgs(argv) {
  const opts = { ...DEFAULTS, options: [] };
  const numeric = {
    '--games': 'games', '--concurrency': 'concurrency', '--base': 'base', '--inc': 'inc',
    '--margin': 'margin', '--hash': 'hash', '--max-moves': 'maxMoves', '--win-cp': 'winCp',
    '--win-moves': 'winMoves',
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--engine') opts.engine = argv[++i];
    else if (a === '--opponent') opts.opponent = argv[++i];
    else if (a === '--pgn') opts.pgn = argv[++i];
    else if (a === '--option') {
      const text = argv[++i] || '';
      const eq = text.indexOf('=');
      if (eq <= 0) usage(`bad value for --option: ${text}`);
      opts.options.push([text.slice(0, eq), text.slice(eq + 1)]);
    }
    else if (a === '--sanitizer') opts.sanitizer = true;
    else if (a === '--verbose') opts.verbose = true;
    else if (numeric[a]) {
      const v = Number(argv[++i]);
      if (!Number.isInteger(v) || v < 0) usage(`bad value for ${a}`);
      opts[numeric[a]] = v;
    } else if (!opts.engine && !a.startsWith('--')) opts.engine = a;
    else usage(`unknown argument ${a}`);
  }
  if (!opts.engine) usage('no engine given');
  if (opts.games < 1 || opts.concurrency < 1) usage('need at least one game and one worker');
  return opts;
}

function usage(msg) {
  console.error(`match.js: ${msg}`);
  console.error('usage: node match.js --engine PATH [--opponent PATH] [--games N] [--concurrency N]');
  console.error('         [--base MS] [--inc MS] [--margin MS] [--hash MB] [--max-moves N]');
  console.error('         [--option NAME=VALUE]... [--sanitizer] [--pgn FILE] [--verbose]');
  process.exit(2);
}

class Match {
  constructor(opts) {
    this.opts = opts;
    this.results = [];
    this.faults = [];
    this.warnings = [];
    this.maxOverrun = { tavrel: -Infinity, opponent: -Infinity };
    this.minClock = { tavrel: Infinity, opponent: Infinity };
    this.maxStopReply = 0;
    this.early = { book: 0, 'no legal move': 0, other: 0 };
    this.ponder = { hits: 0, misses: 0 };
    this.tavEnv = { ...process.env };
    if (opts.sanitizer) {
      this.tavEnv.ASAN_OPTIONS = this.tavEnv.ASAN_OPTIONS || 'detect_leaks=0';
      this.tavEnv.UBSAN_OPTIONS = this.tavEnv.UBSAN_OPTIONS || 'print_stacktrace=1';
    }
    this.oppName = path.basename(opts.opponent);
  }

  fault(game, kind, detail, engine) {
    this.faults.push({ game, kind, detail });
    console.log(`FAULT [${kind}] game ${game}: ${detail}`);
    if (engine) {
      console.log(`  last exchange with ${engine.label}:`);
      for (const l of engine.tail.slice(-12)) console.log(`    ${l}`);
    }
  }

  gameConfig(i) {
    const plan = SCHEDULE[Math.floor(i / 2) % SCHEDULE.length];
    const opening = plan.book ? [] : OPENINGS[Math.floor(i / 2) % OPENINGS.length];
    return { index: i, tavWhite: i % 2 === 0, ponder: plan.ponder, book: plan.book, opening };
  }

  async worker(queue) {
    const o = this.opts;
    let tav = null;
    let opp = null;
    while (queue.length) {
      const cfg = this.gameConfig(queue.shift());
      const n = cfg.index + 1;
      try {
        if (!tav) {
          tav = new Engine(`tavrel#${n}`, o.engine, this.tavEnv, o.verbose);
          const unknown = await handshake(tav, [['Hash', o.hash], ...o.options]);
          if (unknown.length) throw new Fault('protocol', `tavrel has no option ${unknown.join(', ')}`);
        }
      } catch (e) {
        this.fault(n, e.kind || 'crash', e.message, tav);
        this.checkSanitizer(n, tav);
        await tav.kill();
        tav = null;
        this.results[cfg.index] = { cfg, result: cfg.tavWhite ? '0-1' : '1-0', reason: 'engine failed to start', moves: [] };
        continue;
      }
      try {
        if (!opp) {
          opp = new Engine(`${this.oppName}#${n}`, o.opponent, process.env, o.verbose);
          await handshake(opp, [['Threads', 1], ['Number of Threads', 1], ['Hash', 16],
            ['OwnBook', 'false'], ['Ponder', 'false']]);
        }
      } catch (e) {
        console.log(`opponent failed: ${e.message}`);
        throw new Error(`the opponent ${o.opponent} does not work`);
      }
      tav.label = `tavrel#${n}`;
      opp.label = `${this.oppName}#${n}`;
      const game = await this.playGame(cfg, tav, opp);
      this.results[cfg.index] = game;
      this.report(game);
      if (this.checkSanitizer(n, tav)) game.tavBroken = true;
      if (game.tavBroken) {
        await tav.kill();
        tav = null;
      }
      if (game.oppBroken) {
        await opp.kill();
        opp = null;
      }
    }
    if (tav) await this.quit(tav, 'final', true);
    if (opp) await this.quit(opp, 'final', false);
  }

  checkSanitizer(n, tav) {
    if (!tav) return false;
    const rep = tav.newSanitizerReports();
    if (!rep) return false;
    this.fault(n, 'sanitizer', `sanitizer report in the engine's stderr:\n${rep.split('\n').slice(0, 30).join('\n')}`);
    return true;
  }

  async quit(engine, n, isTavrel) {
    const done = await uci.quitEngine(engine);
    if (!isTavrel) {
      await engine.kill();
      return;
    }
    if (!done) this.fault(n, 'hang', `${engine.label} did not exit within ${uci.QUIT_MS} ms of "quit"`, engine);
    else if (done.code !== 0) this.fault(n, 'crash', `${engine.label} ${engine.describeExit()} after "quit"`, engine);
    this.checkSanitizer(n, engine);
    await engine.kill();
  }

  // Both engines' recent scores, from White's view, decide a clearly won game.
  adjudicate(scores) {
    const { winCp, winMoves } = this.opts;
    const need = 2 * winMoves;
    if (scores.length < need) return null;
    const recent = scores.slice(-need);
    if (recent.some((s) => s === null)) return null;
    if (recent.every((s) => s >= winCp)) return '1-0';
    if (recent.every((s) => s <= -winCp)) return '0-1';
    return null;
  }

  async playGame(cfg, tav, opp) {
    const o = this.opts;
    const n = cfg.index + 1;
    const chess = new Referee();
    const moves = [];
    for (const m of cfg.opening) {
      chess.play(m);
      moves.push(m);
    }
    const tavColor = cfg.tavWhite ? 'w' : 'b';
    const clock = { w: o.base, b: o.base };
    const scores = []; // per ply, White's view
    const game = { cfg, moves, result: null, reason: null, tavBroken: false, oppBroken: false, chess };
    const finish = (result, reason) => {
      game.result = result;
      game.reason = reason;
      return game;
    };
    const tavLoses = tavColor === 'w' ? '0-1' : '1-0';
    const tavWins = tavColor === 'w' ? '1-0' : '0-1';

    try {
      tav.send('ucinewgame');
      tav.send(`setoption name Ponder value ${cfg.ponder}`);
      tav.send(`setoption name OwnBook value ${cfg.book}`);
      await ready(tav);
    } catch (e) {
      this.fault(n, e.kind, e.message, tav);
      game.tavBroken = true;
      return finish(tavLoses, 'engine not ready');
    }
    try {
      opp.send('ucinewgame');
      await ready(opp);
    } catch (e) {
      throw new Error(`the opponent failed: ${e.message}`);
    }

    const positionCmd = (list) => (list.length ? `position startpos moves ${list.join(' ')}` : 'position startpos');
    const goArgs = () => `wtime ${Math.max(1, Math.round(clock.w))} btime ${Math.max(1, Math.round(clock.b))} winc ${o.inc} binc ${o.inc}`;
    let pondering = null; // { move } while Tavrel ponders on its expected reply

    // Waits for the bestmove of a search whose clock started at t0; returns the move text.
    const awaitMove = async (engine, who, t0, side, score = null) => {
      const { line, elapsed } = await uci.awaitBestmove(engine, t0, clock[side] + o.margin + uci.HANG_GRACE_MS, (l) => {
        if (l.startsWith('info')) {
          const s = parseScore(l);
          if (s !== null) score = s;
        }
      });
      this.maxOverrun[who] = Math.max(this.maxOverrun[who], elapsed - clock[side]);
      clock[side] = uci.chargeClock(engine, clock[side], elapsed, o.margin, o.inc);
      this.minClock[who] = Math.min(this.minClock[who], clock[side] - o.inc);
      return { best: parseBestmove(line.text), score };
    };

    // Ends Tavrel's pondering with "stop" and throws away the bestmove it answers with.
    const stopPondering = async () => {
      const early = tav.drain().find((l) => l.text.startsWith('bestmove'));
      if (early) {
        this.earlyPonderAnswer(n, pondering, early.text);
        pondering = null;
        return;
      }
      pondering = null;
      this.maxStopReply = Math.max(this.maxStopReply, await uci.stopSearch(tav));
    };

    for (;;) {
      // The referee decides first.
      if (chess.isCheckmate()) {
        if (pondering) await this.guard(n, tav, game, stopPondering);
        return finish(chess.turn() === 'w' ? '0-1' : '1-0', 'checkmate');
      }
      let drawReason = null;
      if (chess.isStalemate()) drawReason = 'stalemate';
      else if (chess.isInsufficientMaterial()) drawReason = 'insufficient material';
      else if (chess.isThreefoldRepetition()) drawReason = 'threefold repetition';
      else if (chess.isDrawByFiftyMoves()) drawReason = 'fifty-move rule';
      else if (chess.moveNumber() > o.maxMoves) drawReason = `adjudicated at move ${o.maxMoves}`;
      const won = this.adjudicate(scores);
      if (drawReason || won) {
        if (pondering) await this.guard(n, tav, game, stopPondering);
        if (game.tavBroken) return finish(tavLoses, 'engine fault');
        return drawReason ? finish('1/2-1/2', drawReason) : finish(won, 'adjudicated on score');
      }

      const side = chess.turn();
      if (side === tavColor) {
        let reply;
        try {
          let t0;
          let score = null;
          if (pondering) {
            // Anything that arrived while pondering. A bestmove there means the pondering
            // ended on its own (a book answer, a position without moves, the depth limit):
            // like a tolerant GUI, drop it and ask afresh.
            const queued = tav.drain();
            for (const l of queued) score = parseScore(l.text) ?? score;
            const early = queued.find((l) => l.text.startsWith('bestmove'));
            if (early) {
              this.earlyPonderAnswer(n, pondering, early.text);
              pondering = null;
              score = null;
            } else if (pondering.move === moves[moves.length - 1]) {
              t0 = tav.send('ponderhit');
              this.ponder.hits++;
              pondering = null;
            } else {
              this.ponder.misses++;
              await stopPondering();
              score = null;
            }
          }
          if (t0 === undefined) {
            tav.send(positionCmd(moves));
            t0 = tav.send(`go ${goArgs()}`);
          }
          reply = await awaitMove(tav, 'tavrel', t0, side, score);
        } catch (e) {
          if (!(e instanceof Fault)) throw e;
          this.fault(n, e.kind, e.message, tav);
          game.tavBroken = e.kind !== 'time';
          return finish(tavLoses, `engine fault (${e.kind})`);
        }
        const { best, score } = reply;
        if (!chess.play(best.move)) {
          this.fault(n, 'illegal', `${tav.label} played "${best.move}" in ${chess.fen()} (after: ${moves.join(' ')})`, tav);
          return finish(tavLoses, 'illegal move');
        }
        moves.push(best.move);
        scores.push(score === null ? null : side === 'w' ? score : -score);
        if (best.ponder !== null && !chess.isLegal(best.ponder)) {
          this.fault(n, 'illegal', `${tav.label} proposed ponder move "${best.ponder}" in ${chess.fen()}`, tav);
          return finish(tavLoses, 'illegal ponder move');
        }
        if (cfg.ponder && best.ponder && !chess.isGameOver()) {
          const after = chess.copy();
          after.play(best.ponder);
          tav.send(positionCmd([...moves, best.ponder]));
          tav.send(`go ponder ${goArgs()}`);
          // The book answers at once whatever "go" asks while at most ten moves are played.
          pondering = { move: best.ponder, book: cfg.book && moves.length + 1 <= 10, over: after.isGameOver() };
        }
      } else {
        opp.send(positionCmd(moves));
        const t0 = opp.send(`go ${goArgs()}`);
        let reply;
        try {
          reply = await awaitMove(opp, 'opponent', t0, side);
        } catch (e) {
          if (!(e instanceof Fault)) throw e;
          this.warn(n, `opponent fault (${e.kind}): ${e.message}`);
          game.oppBroken = e.kind !== 'time';
          if (pondering) await this.guard(n, tav, game, stopPondering);
          return finish(tavWins, `opponent fault (${e.kind})`);
        }
        const { best, score } = reply;
        if (!chess.play(best.move)) {
          this.warn(n, `opponent played "${best.move}" in ${chess.fen()}`);
          if (pondering) await this.guard(n, tav, game, stopPondering);
          return finish(tavWins, 'opponent illegal move');
        }
        moves.push(best.move);
        scores.push(score === null ? null : side === 'w' ? score : -score);
      }
    }
  }

  // Runs a step with Tavrel outside the move loop, turning its faults into a broken engine.
  async guard(n, tav, game, step) {
    try {
      await step();
    } catch (e) {
      if (!(e instanceof Fault)) throw e;
      this.fault(n, e.kind, e.message, tav);
      game.tavBroken = true;
    }
  }

  // A bestmove that came while Tavrel pondered, before "ponderhit" or "stop".
  earlyPonderAnswer(n, pondering, text) {
    const why = pondering.book ? 'book' : pondering.over ? 'no legal move' : 'other';
    this.early[why]++;
    if (why === 'other' || this.opts.verbose) console.log(`note, game ${n}: "${text}" while pondering (${why})`);
  }

  warn(n, msg) {
    this.warnings.push(`game ${n}: ${msg}`);
    console.log(`warning, game ${n}: ${msg}`);
  }

  report(game) {
    const { cfg } = game;
    const opts = [cfg.ponder ? 'ponder' : null, cfg.book ? 'book' : null].filter(Boolean).join('+') || 'plain';
    const white = cfg.tavWhite ? 'tavrel' : this.oppName;
    const black = cfg.tavWhite ? this.oppName : 'tavrel';
    const plies = game.moves.length;
    console.log(`game ${String(cfg.index + 1).padStart(2)}: ${white} - ${black} (${opts}) ${game.result.padEnd(7)} ${game.reason}, ${Math.ceil(plies / 2)} moves`);
  }

  pgn() {
    const out = [];
    for (const game of this.results) {
      if (!game || !game.chess) continue;
      const { cfg } = game;
      const replay = new Referee();
      for (const m of game.moves) if (!replay.play(m)) break;
      const san = replay.sans;
      let body = '';
      san.forEach((s, k) => { body += (k % 2 === 0 ? `${k / 2 + 1}. ` : '') + s + ' '; });
      out.push(`[Event "Tavrel game test"]`, `[Round "${cfg.index + 1}"]`,
        `[White "${cfg.tavWhite ? 'Tavrel' : this.oppName}"]`, `[Black "${cfg.tavWhite ? this.oppName : 'Tavrel'}"]`,
        `[Result "${game.result}"]`, `[Termination "${game.reason}"]`,
        `[TimeControl "${this.opts.base / 1000}+${this.opts.inc / 1000}"]`,
        `[Options "Ponder=${cfg.ponder} OwnBook=${cfg.book}"]`, '', `${body}${game.result}`, '');
    }
    return out.join('\n');
  }

  async run() {
    const o = this.opts;
    const t0 = now();
    console.log(`match: ${o.engine} vs ${o.opponent}, ${o.games} games at ${o.base}+${o.inc} ms, ` +
      `${o.concurrency} at a time, margin ${o.margin} ms${o.sanitizer ? ', sanitizer build' : ''}`);
    const queue = [...Array(o.games).keys()];
    const workers = [];
    for (let w = 0; w < Math.min(o.concurrency, o.games); w++) workers.push(this.worker(queue));
    await Promise.all(workers);

    let wins = 0, draws = 0, losses = 0;
    const reasons = {};
    for (const g of this.results) {
      if (!g) continue;
      const tavWhite = g.cfg.tavWhite;
      if (g.result === '1/2-1/2') draws++;
      else if ((g.result === '1-0') === tavWhite) wins++;
      else losses++;
      reasons[g.reason] = (reasons[g.reason] || 0) + 1;
    }
    if (o.pgn) fs.writeFileSync(o.pgn, this.pgn());
    const kinds = {};
    for (const f of this.faults) kinds[f.kind] = (kinds[f.kind] || 0) + 1;
    const fmt = (v) => (Number.isFinite(v) ? `${Math.round(v)} ms` : 'n/a');
    console.log('');
    console.log(`tavrel: ${wins} wins, ${draws} draws, ${losses} losses in ${this.results.filter(Boolean).length} games (${((now() - t0) / 1000).toFixed(1)} s)`);
    console.log(`endings: ${Object.entries(reasons).map(([r, c]) => `${r} ${c}`).join(', ')}`);
    console.log(`largest overrun past the clock: tavrel ${fmt(this.maxOverrun.tavrel)}, ${this.oppName} ${fmt(this.maxOverrun.opponent)} (allowed ${o.margin} ms)`);
    console.log(`lowest clock left: tavrel ${fmt(this.minClock.tavrel)}, ${this.oppName} ${fmt(this.minClock.opponent)}; slowest reply to "stop" ${fmt(this.maxStopReply)}`);
    console.log(`pondering: ${this.ponder.hits} ponderhits, ${this.ponder.misses} stopped on another move; answers while pondering: ${Object.entries(this.early).map(([r, c]) => `${r} ${c}`).join(', ')}`);
    if (this.warnings.length) console.log(`opponent problems: ${this.warnings.length}`);
    const kindList = ['illegal', 'crash', 'no-bestmove', 'time', 'protocol', 'hang', 'sanitizer'];
    console.log(`faults: ${this.faults.length} (${kindList.map((k) => `${k} ${kinds[k] || 0}`).join(', ')})`);
    if (o.pgn) console.log(`games written to ${o.pgn}`);
    return this.faults.length === 0 ? 0 : 1;
  }
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  for (const [what, file] of [['engine', opts.engine], ['opponent', opts.opponent]]) {
    try {
      fs.accessSync(file, fs.constants.X_OK);
    } catch {
      console.error(`match.js: the ${what} ${file} is not an executable file`);
      process.exit(2);
    }
  }
  const match = new Match(opts);
  process.exitCode = await match.run();
}

main().catch((e) => {
  console.error(`match.js: ${e.stack || e.message}`);
  process.exit(2);
});
