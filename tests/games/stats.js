'use strict';
// What a match's results say about the strength difference: the score, the Elo difference with
// its 95% error margin, and the log-likelihood ratio of a sequential probability ratio test.

const eloOf = (score) => -400 * Math.log10(1 / score - 1);
const scoreOf = (elo) => 1 / (1 + 10 ** (-elo / 400));

// Mean score and the variance of one game's score, from wins, draws and losses.
function moments(w, d, l) {
  const n = w + d + l;
  const s = (w + d / 2) / n;
  const v = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n;
  return { n, s, v };
}

// The Elo difference and its 95% margin; the margin is infinite while the score's interval
// reaches 0 or 1, as it does after a few games.
function elo(w, d, l) {
  const { n, s, v } = moments(w, d, l);
  if (!n) return null;
  const half = 1.959964 * Math.sqrt(v / n);
  const margin = s - half > 0 && s + half < 1 ? (eloOf(s + half) - eloOf(s - half)) / 2 : Infinity;
  return { score: s, elo: eloOf(s), margin };
}

// The log-likelihood ratio of H1 (elo1) over H0 (elo0), by the normal approximation to the
// score of a game; the test stops once it leaves [lower, upper].
function sprt(w, d, l, { elo0, elo1, alpha, beta }) {
  const { n, s, v } = moments(w, d, l);
  const lower = Math.log(beta / (1 - alpha));
  const upper = Math.log((1 - beta) / alpha);
  const s0 = scoreOf(elo0);
  const s1 = scoreOf(elo1);
  const llr = n && v > 0 ? (n * (s1 - s0) * (2 * s - s0 - s1)) / (2 * v) : 0;
  const verdict = llr >= upper ? 'H1' : llr <= lower ? 'H0' : null;
  return { llr, lower, upper, verdict };
}

function formatElo(e) {
  if (!e) return 'Elo n/a';
  const sign = (x) => (x >= 0 ? `+${x.toFixed(1)}` : x.toFixed(1));
  if (!Number.isFinite(e.elo)) return `Elo ${e.elo > 0 ? '+inf' : '-inf'}`;
  return `Elo ${sign(e.elo)} +/- ${Number.isFinite(e.margin) ? e.margin.toFixed(1) : 'inf'}`;
}

module.exports = { elo, sprt, formatElo };
