'use strict';
// A match between two UCI engines, played the way a tournament manager does: a clock (base +
// increment), fixed nodes or fixed depth a move; openings played with both colours; games in
// parallel, each worker with its own pair of engine processes. The referee (referee.js) judges
// every move, the protocol rules (uci.js) every reply. It keeps the score from engine 1's side,
// the Elo difference and every engine's faults and timing margins. Its command lines are
// arena.js (any two engines) and gametest.js (the game test, a preset of it).

const fs = require('fs');
const path = require('path');
const uci = require('./uci');
const { Fault, parseScore, parseBestmove, now } = uci;
const { Referee, Referee960, loadChess960, xFen } = require('./referee');
const openings = require('./openings');
const stats = require('./stats');

const FAULT_KINDS = ['illegal', 'crash', 'no-bestmove', 'time', 'stall', 'protocol', 'sanitizer'];
// An engine with its book on answers at once, even "go ponder", while the game is this young.
const BOOK_PLIES = 10;

// What a match is played with. An engine's `plans`, when given, take their turn a pair of games
// each (one with each colour): Ponder and further options set after "ucinewgame", and
// `fromStart` for games its own book opens from the initial position.
function defaults() {
  const engine = () => ({ file: null, name: null, options: [], ponder: false, plans: null, strict: false });
  return {
    engines: [engine(), engine()],
    tc: { base: 10000, inc: 100 }, nodes: null, depth: null, games: 100, concurrency: 1,
    openings: null, openingSet: null, shuffle: false, chess960: false, positions: null, xfen: false,
    margin: 100, stallMs: 60000, maxMoves: 0, resign: null, draw: null, sprt: null, restart: false,
    sanitizer: false, pgn: null, json: null, quiet: false, verbose: false, event: 'arena',
  };
}

// What is wrong with the settings, or null; names the engines that have no name yet.
function check(o) {
  if (o.nodes && o.depth) return '--nodes and --depth exclude each other';
  if (o.positions && !o.chess960) return '--positions is for --chess960';
  if (o.positions && o.positions.some((n) => !Number.isInteger(n) || n < 0 || n > 959)) return 'Chess960 positions are numbered 0 to 959';
  for (const [k, e] of o.engines.entries()) {
    if (!e.file) return `no --engine${k + 1}`;
    try {
      fs.accessSync(e.file, fs.constants.X_OK);
    } catch {
      return `engine ${k + 1}, ${e.file}, is not an executable file`;
    }
    e.name = e.name || path.basename(e.file);
  }
  if (o.engines[0].name === o.engines[1].name) o.engines.forEach((e, k) => { e.name = `${e.name}-${k + 1}`; });
  return null;
}

// The value an option list gives `name` last (names without regard to case), or null.
function optionValue(list, name) {
  const hit = list.filter(([k]) => k.toLowerCase() === name.toLowerCase()).pop();
  return hit ? String(hit[1]) : null;
}

// One engine of the match: its settings, its process (one per worker) and its figures.
class Player {
  constructor(settings, env) {
    Object.assign(this, settings);
    if (this.plans) this.ponder = this.plans.some((pl) => pl.ponder);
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

  plan(i) {
    return this.plans ? this.plans[Math.floor(i / 2) % this.plans.length] : null;
  }
}

class Match {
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
    if (o.openingSet) this.openings = o.openingSet;
    else if (o.openings) this.openings = openings.fromFile(o.openings, makeRef);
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
    const options = [...p.options];
    if (!p.plans) options.push(['Ponder', p.ponder]);
    if (o.chess960) options.push(['UCI_Chess960', 'true']);
    try {
      const unknown = await uci.handshake(engine, options);
      if (o.chess960 && unknown.includes('UCI_Chess960')) throw new Error(`it has no UCI_Chess960 option: it does not play Chess960`);
      const left = unknown.filter((u) => u !== 'Ponder' && u !== 'UCI_Chess960');
      if (left.length && p.strict) throw new Fault('protocol', `${p.name} has no option ${left.join(', ')}`);
      if (left.length && !p.warned) console.log(`note: ${p.name} has no option ${left.map((u) => `"${u}"`).join(', ')}; not sent`);
      p.warned = true;
      await uci.ready(engine);
      p.started = true;
      return engine;
    } catch (e) {
      this.checkSanitizer(n, p, engine);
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
    const plans = this.players.map((p) => p.plan(i));
    const start = { fen: null, moves: [], label: 'start' };
    const opening = plans.some((pl) => pl && pl.fromStart) ? start : this.openings[Math.floor(i / 2) % this.openings.length];
    return { index: i, opening, firstWhite: i % 2 === 0, plans };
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

  // A player's seat in game `cfg`: its engine, and whether it ponders and has its book on.
  seat(cfg, k, engine) {
    const p = this.players[k];
    const plan = cfg.plans[k];
    const options = [...p.options, ...(plan ? plan.options : [])];
    return { p, engine, plan, ponder: plan ? plan.ponder : p.ponder, book: optionValue(options, 'OwnBook') === 'true' };
  }

  async playGame(cfg, engines) {
    const o = this.o;
    const n = cfg.index + 1;
    const [first, second] = [0, 1].map((k) => this.seat(cfg, k, engines[k]));
    const seat = cfg.firstWhite ? { w: first, b: second } : { w: second, b: first };
    const { opening } = cfg;
    const startFen = opening.fen && o.chess960 && o.xfen ? xFen(opening.fen) : opening.fen;
    const ref = new this.Ref(opening.fen || undefined);
    const moves = [];
    for (const m of opening.moves) {
      ref.play(m);
      moves.push(m);
    }
    const game = { cfg, ref, moves, white: seat.w.p, black: seat.b.p, result: null, reason: null, broken: new Set(), startFen };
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
        s.engine.label = `${s.p.name}#${n}`;
        if (s.plan) {
          for (const [name, value] of [['Ponder', s.plan.ponder], ...s.plan.options]) uci.setOption(s.engine, name, value);
        }
        await uci.ready(s.engine);
      } catch (e) {
        this.fault(n, s.p, e.kind, e.message, s.engine);
        game.broken.add(s.p);
        return finish(loses(side), `${s.p.name} not ready`);
      }
    }

    // A bestmove that came while pondering, before "ponderhit" or "stop": dropped, and the
    // engine asked afresh, as a tolerant GUI does. Noted unless the book or the end of the
    // game explains it.
    const early = (s, text) => {
      s.p.ponderStats.early++;
      if (!(s.pondering.over || s.pondering.book) || o.verbose) console.log(`note, game ${n}: ${s.p.name} answered "${text}" while pondering`);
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
      if (s.ponder && this.timed && best.ponder && !ref.isGameOver()) {
        const after = ref.copy();
        after.play(best.ponder);
        s.engine.send(positionCmd([...moves, best.ponder]));
        s.engine.send(`go ponder ${goArgs()}`);
        s.pondering = { move: best.ponder, over: after.isGameOver(), book: s.book && moves.length + 1 <= BOOK_PLIES };
      }
    }
  }

  // What a game was played from: its opening and the plans of the players that have them.
  gameLabel(cfg) {
    return [cfg.opening.label, ...cfg.plans.filter(Boolean).map((pl) => pl.label)].join(', ');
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
        `${Math.ceil(plies / 2)} moves (${this.gameLabel(game.cfg)}) | ${done} played, +${w} =${d} -${l} ` +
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
      const tags = [`[Event "${o.event}"]`, `[Round "${game.cfg.index + 1}"]`, `[White "${game.white.name}"]`,
        `[Black "${game.black.name}"]`, `[Result "${game.result}"]`, `[Termination "${game.reason}"]`,
        `[TimeControl "${tc}"]`, `[Opening "${this.gameLabel(game.cfg)}"]`];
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
    const describe = (p) => {
      const options = p.options.map(([k, v]) => `, ${k}=${v}`).join('');
      const ponder = p.plans ? `, by turns ${p.plans.map((pl) => pl.label).join(' / ')}` : p.ponder ? ', ponder' : '';
      return `${p.name} (${p.file}${options}${ponder})`;
    };
    console.log(`${o.event}: ${describe(p1)} vs ${describe(p2)}`);
    console.log(`  ${o.games} games, ${this.limitText()}, ${o.concurrency} at a time, ${this.openings.length} ${o.chess960 && !o.openings ? 'Chess960 positions' : 'openings'}` +
      `${o.sprt ? `, SPRT [${o.sprt.elo0}, ${o.sprt.elo1}]` : ''}${o.sanitizer ? ', sanitizer build' : ''}`);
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

// Plays the match and sets the exit status: 1 when engine 1 had a fault, 2 when it cannot run.
function play(o, program) {
  new Match(o).run().then((status) => { process.exitCode = status; }, (e) => {
    console.error(`${program}: ${e.message}`);
    process.exit(2);
  });
}

module.exports = { defaults, check, play };
