#!/usr/bin/env bash
# Two builds of the engine must search and evaluate alike: the same bench signature (the node
# total of "bench") and the same "test e" summary, the first check that runs the scalar
# evaluation end to end when one build has no vector instructions.
# usage: same_results.sh ENGINE OTHER_ENGINE
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The line "Nodes searched: N" when bench prints one, else the sum of its "nodes N" fields.
signature() {
  local line
  if line=$(grep -m1 '^Nodes searched:' "$1"); then
    echo "${line#Nodes searched: }"
  else
    grep -o ' nodes [0-9]*' "$1" | awk '{ s += $2 } END { print s + 0 }'
  fi
}

i=0
for engine in "$1" "$2"; do
  printf 'bench\nquit\n' | "$engine" >"$dir/bench.$i" 2>&1 &
  printf 'test e\nquit\n' | "$engine" >"$dir/eval.$i" 2>&1 &
  i=$((i + 1))
done
wait

status=0
a=$(signature "$dir/bench.0") b=$(signature "$dir/bench.1")
echo "bench signature: $a ($1), $b ($2)"
[ -n "$a" ] && [ "$a" != 0 ] && [ "$a" = "$b" ] || status=1
a=$(grep -m1 '^EVAL TESTS' "$dir/eval.0") b=$(grep -m1 '^EVAL TESTS' "$dir/eval.1")
echo "evaluation: '$a' ($1), '$b' ($2)"
[ -n "$a" ] && [ "$a" = "$b" ] || status=1
[ $status -eq 0 ] || echo "the two builds disagree"
exit $status
