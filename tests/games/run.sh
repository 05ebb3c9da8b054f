#!/usr/bin/env bash
# Plays the game test: installs the pinned referee (chess.js) when it is missing, then runs
# match.js. A missing node, npm or opponent engine is a failure, not a skip.
# usage: run.sh ENGINE [match.js options, e.g. --games 4 --sanitizer --opponent /usr/games/toga2]
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 ENGINE [options]" >&2
  exit 2
fi
engine=$1
shift

fail() {
  echo "game test cannot run: $*" >&2
  exit 1
}

command -v node >/dev/null 2>&1 || fail "node is not installed (Debian package nodejs)"
command -v npm >/dev/null 2>&1 || fail "npm is not installed (Debian package npm)"
[ -x "$engine" ] || fail "engine $engine is not an executable file"

opponent=/usr/games/glaurung
prev=
for a in "$@"; do
  [ "$prev" = --opponent ] && opponent=$a
  prev=$a
done
[ -x "$opponent" ] || fail "opponent $opponent is missing (Debian package $(basename "$opponent"))"

# The referee installed is the one the lock file pins, or it is installed afresh.
installed() {
  (cd "$here" && node -e '
    const want = require("./package-lock.json").packages["node_modules/chess.js"].version;
    process.exit(require("./node_modules/chess.js/package.json").version === want ? 0 : 1);
  ' 2>/dev/null)
}

if ! installed; then
  echo "installing the referee with npm ci"
  (
    cd "$here" || exit 1
    # Two build trees may run this test at the same time; one install is enough.
    if command -v flock >/dev/null 2>&1; then
      exec 9>"${TMPDIR:-/tmp}/tavrel-games-npm-ci.lock"
      flock 9
    fi
    # Unattended: no prompts, no update check, a cache even without a home directory.
    export CI=true npm_config_update_notifier=false npm_config_yes=true
    [ -n "${HOME:-}" ] || export npm_config_cache="${TMPDIR:-/tmp}/tavrel-npm-cache"
    installed || npm ci --no-audit --no-fund --loglevel=error </dev/null
  ) || fail "npm ci failed in $here"
  installed || fail "chess.js in $here/node_modules is not the version package-lock.json pins"
fi

exec node "$here/match.js" --engine "$engine" --opponent "$opponent" "$@"
