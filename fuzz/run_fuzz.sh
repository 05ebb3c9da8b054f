#!/usr/bin/env bash
# Runs one fuzz target from its starting corpus for a bounded time. Any fault (sanitizer
# report, crash, hang, leak, broken invariant) ends the run with a non-zero status and leaves
# the input in FOUND.artifacts/. New inputs go to FOUND; the starting corpus is only read.
# usage: run_fuzz.sh TARGET CORPUS FOUND SECONDS [more libFuzzer options]
set -u
if [ $# -lt 4 ]; then
  echo "usage: $0 TARGET CORPUS FOUND SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1 corpus=$2 found=$3 seconds=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$target")
name=${name#fuzz_}

[ -x "$target" ] || { echo "no fuzz target $target" >&2; exit 1; }
[ -d "$corpus" ] || { echo "no starting corpus $corpus" >&2; exit 1; }
mkdir -p "$found" "$found.artifacts" || exit 1
dict=()
[ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")

# The command loop leaves timer threads sleeping past an input, so its allocations never
# balance within one run and a leak check after every input would only slow it down; its
# leaks are looked for when the run ends.
extra=()
[ "$name" = uci ] && extra=(-detect_leaks=0)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
exec "$target" "$found" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -print_final_stats=1 -artifact_prefix="$found.artifacts/" "${dict[@]}" "${extra[@]}" "$@"
