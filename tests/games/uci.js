'use strict';
// Drives UCI engines for the game test and for matches: one process per engine with a queue of
// timed lines, the handshake, and the rules for a search's reply: how long to wait for it and
// when it loses on time.

const { spawn } = require('child_process');

// Waiting beyond the clock before a missing reply counts as a hang rather than a late move.
const HANG_GRACE_MS = 5000;
// Handshake replies (uciok, readyok) and the reply to "stop" and "quit".
const REPLY_MS = 20000;
const STOP_REPLY_MS = 5000;
const QUIT_MS = 5000;

const SANITIZER_PATTERNS = [/runtime error/, /AddressSanitizer/, /LeakSanitizer/, /UndefinedBehaviorSanitizer/];

const now = () => performance.now();

class Engine {
  constructor(label, file, env, verbose) {
    this.label = label;
    this.file = file;
    this.env = env;
    this.verbose = verbose;
    this.options = new Set();
    this.proc = null;
  }

  start() {
    this.queue = [];
    this.waiter = null;
    this.closed = false;
    this.exit = null;
    this.stderr = '';
    this.stderrSeen = 0;
    this.tail = [];
    this.proc = spawn(this.file, [], { stdio: ['pipe', 'pipe', 'pipe'], env: this.env });
    this.proc.on('error', (err) => {
      this.stderr += `spawn failed: ${err.message}\n`;
      this._close();
    });
    this.proc.stdin.on('error', () => {});
    let partial = '';
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      const t = now();
      partial += chunk;
      let nl;
      while ((nl = partial.indexOf('\n')) >= 0) {
        const text = partial.slice(0, nl).replace(/\r$/, '');
        partial = partial.slice(nl + 1);
        this._line({ text, t });
      }
    });
    this.proc.stdout.on('end', () => this._close());
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => { this.stderr += chunk; });
    this.exited = new Promise((resolve) => {
      this.proc.on('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
    });
  }

  _record(s) {
    this.tail.push(s);
    if (this.tail.length > 40) this.tail.shift();
    if (this.verbose) console.log(`${this.label} ${s}`);
  }

  // Hands `value` to the one waiting for a line; false when nobody waits.
  _wake(value) {
    const w = this.waiter;
    if (!w) return false;
    this.waiter = null;
    clearTimeout(w.timer);
    w.resolve(value);
    return true;
  }

  _line(line) {
    this._record(`< ${line.text}`);
    if (!this._wake(line)) this.queue.push(line);
  }

  _close() {
    this.closed = true;
    this._wake(null);
  }

  send(text) {
    this._record(`> ${text}`);
    if (!this.closed && this.proc.stdin.writable) this.proc.stdin.write(`${text}\n`);
    return now();
  }

  // The next line, or null when the process closed its output or `ms` passed.
  nextLine(ms) {
    if (this.queue.length) return Promise.resolve(this.queue.shift());
    if (this.closed || ms <= 0) return Promise.resolve(null);
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.waiter = null;
        resolve(null);
      }, ms);
      this.waiter = { resolve, timer };
    });
  }

  // Reads lines until one satisfies `pred`; `seen` is shown every line on the way.
  async expect(pred, ms, seen) {
    const deadline = now() + ms;
    for (;;) {
      const line = await this.nextLine(deadline - now());
      if (!line) return null;
      if (seen) seen(line.text);
      if (pred(line.text)) return line;
    }
  }

  // Lines already received, without waiting.
  drain() {
    const lines = this.queue;
    this.queue = [];
    return lines;
  }

  alive() {
    return this.proc && !this.closed && !this.exit;
  }

  async kill() {
    if (!this.proc) return;
    if (!this.exit) {
      this.proc.kill('SIGKILL');
      await this.exited;
    }
    this.proc = null;
  }

  // Sanitizer reports written since the last look.
  newSanitizerReports() {
    const fresh = this.stderr.slice(this.stderrSeen);
    this.stderrSeen = this.stderr.length;
    return SANITIZER_PATTERNS.some((p) => p.test(fresh)) ? fresh : null;
  }

  describeExit() {
    if (!this.exit) return 'closed its output';
    return this.exit.signal ? `died of ${this.exit.signal}` : `exited with status ${this.exit.code}`;
  }
}

class Fault extends Error {
  constructor(kind, detail) {
    super(detail);
    this.kind = kind;
  }
}

// A score from an "info" line, in centipawns from the mover's view; mates are large.
function parseScore(text) {
  const m = /\bscore (cp|mate) (-?\d+)/.exec(text);
  if (!m) return null;
  const v = Number(m[2]);
  if (m[1] === 'cp') return v;
  return v > 0 ? 100000 - v : -100000 - v;
}

function parseBestmove(text) {
  const t = text.trim().split(/\s+/);
  if (t[0] !== 'bestmove') return null;
  return { move: t[1] || '', ponder: t[2] === 'ponder' ? t[3] || '' : null };
}

// Other names engines give an option (Toga II counts its threads as "Number of Threads").
const ALIASES = { threads: ['number of threads'] };

// The option names an engine offers, looked up without regard to case as UCI asks, then by
// the option's other names.
function optionName(engine, name) {
  const names = [name.toLowerCase(), ...(ALIASES[name.toLowerCase()] || [])];
  for (const want of names) for (const o of engine.options) if (o.toLowerCase() === want) return o;
  return null;
}

// Sends "setoption" when the engine offers the option; false when it does not.
function setOption(engine, name, value) {
  const real = optionName(engine, name);
  if (real) engine.send(`setoption name ${real} value ${value}`);
  return real !== null;
}

// Starts an engine and sets its fixed options; throws a Fault when the handshake fails.
// Returns the names of the options the engine does not offer, which are not sent.
async function handshake(engine, options) {
  engine.start();
  engine.send('uci');
  const ok = await engine.expect((l) => l === 'uciok', REPLY_MS, (l) => {
    const m = /^option name (.+?) type /.exec(l);
    if (m) engine.options.add(m[1]);
  });
  if (!ok) throw new Fault(engine.alive() ? 'protocol' : 'crash', `${engine.label}: no uciok (${engine.alive() ? 'timeout' : engine.describeExit()})`);
  const unknown = [];
  for (const [name, value] of options) if (!setOption(engine, name, value)) unknown.push(name);
  return unknown;
}

async function ready(engine) {
  engine.send('isready');
  const ok = await engine.expect((l) => l === 'readyok', REPLY_MS);
  if (!ok) throw new Fault(engine.alive() ? 'protocol' : 'crash', `${engine.label}: no readyok (${engine.alive() ? 'timeout' : engine.describeExit()})`);
}

// The reply to a "go" sent at t0: the bestmove line and the time it took. No reply within
// `wait` ms is a fault of kind `silent` while the engine lives, a crash when it died.
// `seen` is shown every line on the way.
async function awaitBestmove(engine, t0, wait, seen, silent = 'no-bestmove') {
  const line = await engine.expect((l) => l.startsWith('bestmove'), wait, seen);
  if (!line) {
    if (engine.alive()) throw new Fault(silent, `${engine.label} gave no bestmove within ${Math.round(wait)} ms`);
    await Promise.race([engine.exited, new Promise((r) => setTimeout(r, 500))]);
    throw new Fault('crash', `${engine.label} ${engine.describeExit()} while thinking`);
  }
  return { line, elapsed: line.t - t0 };
}

// The clock after a move that took `elapsed` ms with `left` ms on the clock. A move over the
// clock by more than `margin` ms loses on time; within the margin it stands, with an empty
// clock. The increment comes after the move.
function chargeClock(engine, left, elapsed, margin, inc) {
  const overrun = elapsed - left;
  if (overrun > margin) throw new Fault('time', `${engine.label} lost on time: ${Math.round(elapsed)} ms used with ${Math.round(left)} ms left (over by ${Math.round(overrun)} ms)`);
  return Math.max(0, left - elapsed) + inc;
}

// Sends "stop" and waits for the bestmove that ends the search; returns how long it took.
async function stopSearch(engine) {
  const t = engine.send('stop');
  const line = await engine.expect((l) => l.startsWith('bestmove'), STOP_REPLY_MS);
  if (!line) {
    if (engine.alive()) throw new Fault('no-bestmove', `${engine.label} gave no bestmove within ${STOP_REPLY_MS} ms of "stop"`);
    throw new Fault('crash', `${engine.label} ${engine.describeExit()} after "stop"`);
  }
  return line.t - t;
}

// Sends "quit"; resolves to the exit, or null when the engine is still running after QUIT_MS.
async function quitEngine(engine) {
  engine.send('quit');
  return Promise.race([engine.exited, new Promise((r) => setTimeout(() => r(null), QUIT_MS))]);
}

module.exports = {
  HANG_GRACE_MS, REPLY_MS, STOP_REPLY_MS, QUIT_MS, now, Engine, Fault, parseScore, parseBestmove,
  optionName, setOption, handshake, ready, awaitBestmove, chargeClock, stopSearch, quitEngine,
};
