#!/usr/bin/env bash
# Plays the game test: installs the pinned referee (chess.js) when it is missing, then runs
# gametest.js. A missing node, npm or opponent engine is a failure, not a skip.
# usage: run.sh ENGINE [gametest.js options, e.g. --games 4 --sanitizer --opponent /usr/games/toga2]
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

[ -x "$engine" ] || fail "engine $engine is not an executable file"

opponent=/usr/games/glaurung
prev=
for a in "$@"; do
  [ "$prev" = --opponent ] && opponent=$a
  prev=$a
done
[ -x "$opponent" ] || fail "opponent $opponent is missing (Debian package $(basename "$opponent"))"

# The referee installed is the one the lock file pins, or it is installed afresh.
. "$here/npm-install.sh"
ensure_packages "$here" chess.js

exec node "$here/gametest.js" --engine "$engine" --opponent "$opponent" "$@"
