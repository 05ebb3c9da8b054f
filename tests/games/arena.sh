#!/usr/bin/env bash
# Plays a match between two UCI engines (arena.js) once the pinned referees are installed.
# usage: arena.sh --engine1 PATH --engine2 PATH [arena.js options; --help lists them]
set -u
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "match cannot run: $*" >&2
  exit 2
}

. "$here/npm-install.sh"
ensure_packages "$here" chess.js chessops >&2

exec node "$here/arena.js" "$@"
