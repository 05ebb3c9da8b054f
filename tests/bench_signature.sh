#!/usr/bin/env bash
# The node totals of "bench" and "bench strong" must equal the newest "Bench: N" and
# "Bench strong: N" lines of the commit messages: a change of search results says so where it
# is committed.
# usage: bench_signature.sh ENGINE SOURCE_DIR
set -u
engine=$1 source=$2
if ! log=$(git -C "$source" log --format=%b 2>/dev/null); then
  echo "no commit history at $source: nothing to compare"
  exit 0
fi
status=0
for command in "bench" "bench strong"; do
  label=Bench
  [ "$command" = "bench strong" ] && label="Bench strong"
  pinned=$(printf '%s\n' "$log" | grep -m1 "^$label: [0-9]*\$" | sed "s/^$label: //")
  total=$(printf '%s\nquit\n' "$command" | "$engine" | grep -m1 '^Nodes searched:' | sed 's/^Nodes searched: //')
  echo "$command: $total nodes, commit messages say ${pinned:-nothing}"
  if [ -z "$pinned" ] || [ "$total" != "$pinned" ]; then status=1; fi
done
[ $status -eq 0 ] || echo "a commit that moves a total says the new one in its body, as 'Bench: N' or 'Bench strong: N'"
exit $status
