#!/usr/bin/env bash
# Soak run: many games against a peer engine at bullet and at a longer clock, some with
# pondering, some with a large hash, to catch rare faults. Every fault of the engine (illegal
# move, crash, missing bestmove, loss on time, stall, protocol error) fails the run; the
# report gives the lowest clock left and the slowest reply to "stop".
#
# usage: soak.sh [ENGINE] [--peer PATH] [--peer-options "A=v,..."] [--part NAME]...
#                [--games N] [--concurrency N] [--out DIR]
#   ENGINE      default build/release/tavrel
#   --part      run only these parts (repeatable); default all of them, 1,000 games:
#                 bullet             400 games at 1+0.01
#                 bullet-ponder      200 games at 1+0.01, Ponder on
#                 bullet-hash        150 games at 1+0.01, Hash=1024
#                 rapid              150 games at 10+0.1
#                 rapid-ponder-hash  100 games at 10+0.1, Ponder on, Hash=1024
#   --games N   N games in each part run instead (a quick sample)
#   --out DIR   where each part's games (PGN) and figures (JSON) go (default build/soak)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

engine=$root/build/release/tavrel
peer=/usr/games/glaurung
peer_options="Threads=1,OwnBook=false,Hash=64"
concurrency=4
games=
out=$root/build/soak
parts=()

usage() {
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --peer) peer=$2; shift 2 ;;
    --peer-options) peer_options=$2; shift 2 ;;
    --part) parts+=("$2"); shift 2 ;;
    --games) games=$2; shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "soak.sh: unknown argument $1" >&2; usage ;;
    *) engine=$1; shift ;;
  esac
done
[ ${#parts[@]} -gt 0 ] || parts=(bullet bullet-ponder bullet-hash rapid rapid-ponder-hash)
[ -x "$engine" ] || { echo "soak.sh: engine $engine is not an executable file (make release)" >&2; exit 2; }
mkdir -p "$out" || exit 2

# name: games, clock, then the engine's own arena.js options
plan() {
  case $1 in
    bullet) echo "400 1+0.01" ;;
    bullet-ponder) echo "200 1+0.01 --ponder1 on" ;;
    bullet-hash) echo "150 1+0.01 --options1 Hash=1024" ;;
    rapid) echo "150 10+0.1" ;;
    rapid-ponder-hash) echo "100 10+0.1 --ponder1 on --options1 Hash=1024" ;;
    *) return 1 ;;
  esac
}

status=0
jsons=()
for part in "${parts[@]}"; do
  p=$(plan "$part") || { echo "soak.sh: no part named $part" >&2; exit 2; }
  read -r n tc extra <<<"$p"
  [ -n "$games" ] && n=$games
  echo "== soak part $part: $n games at $tc${extra:+, $extra}"
  # shellcheck disable=SC2086 # $extra is a list of arguments
  "$here/arena.sh" --engine1 "$engine" --name1 tavrel --engine2 "$peer" --options2 "$peer_options" \
    --tc "$tc" --games "$n" --concurrency "$concurrency" --shuffle --quiet $extra \
    --pgn "$out/$part.pgn" --json "$out/$part.json"
  rc=$?
  [ $rc -eq 0 ] || status=1
  [ $rc -le 1 ] && jsons+=("$out/$part.json")
  echo
done

[ ${#jsons[@]} -gt 0 ] || exit 2
node - "${jsons[@]}" <<'JS'
const fs = require('fs');
const runs = process.argv.slice(2).map((f) => JSON.parse(fs.readFileSync(f, 'utf8')));
const min = (xs) => xs.filter((x) => x !== null).reduce((a, b) => Math.min(a, b), Infinity);
const max = (xs) => xs.reduce((a, b) => Math.max(a, b), 0);
const ms = (v) => (Number.isFinite(v) ? `${v} ms` : 'n/a');
let games = 0;
const faults = [{}, {}];
for (const r of runs) {
  games += r.games;
  r.engines.forEach((e, k) => {
    for (const [kind, c] of Object.entries(e.faults)) faults[k][kind] = (faults[k][kind] || 0) + c;
  });
}
const [me, peer] = [0, 1].map((k) => runs[0].engines[k].name);
console.log(`soak: ${games} games in ${runs.length} parts against ${peer}`);
for (const k of [0, 1]) {
  const total = Object.values(faults[k]).reduce((a, b) => a + b, 0);
  const list = Object.entries(faults[k]).map(([kind, c]) => `${kind} ${c}`).join(', ');
  const e = runs.map((r) => r.engines[k]);
  console.log(`${k ? peer : me}: faults ${total} (${list}); lowest clock left ${ms(min(e.map((x) => x.minClockMs)))}; ` +
    `slowest reply to "stop" ${e.some((x) => x.ponder) ? ms(max(e.map((x) => x.maxStopReplyMs))) : 'n/a'}; slowest move ${ms(max(e.map((x) => x.slowestMoveMs)))}`);
}
JS
exit $status
