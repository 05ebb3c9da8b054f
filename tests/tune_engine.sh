#!/usr/bin/env bash
# The tuning build against the normal one: its "uci" answer is the normal answer with one spin
# option per number of the Strong search, the same numbers its "spsa" lines give; at their
# defaults it searches as the normal build; an option changes the search; the normal build has
# no such option and no "spsa".
# usage: tune_engine.sh ENGINE TUNE_ENGINE
set -u
engine=$1 tune=$2
status=0
fail() { echo "FAIL: $*"; status=1; }
# The replies to the commands, without the five banner lines.
replies() { local e=$1; shift; printf '%s\n' "$@" quit | "$e" | tail -n +6; }
nodes() { replies "$@" | sed -n 's/^Nodes searched: //p' | tail -n 1; }

normal_uci=$(replies "$engine" uci)
tune_uci=$(replies "$tune" uci)
spsa=$(replies "$tune" spsa)
count=$(printf '%s\n' "$spsa" | grep -c .)
[ "$count" -gt 20 ] || fail "only $count spsa lines"
bad=$(printf '%s\n' "$spsa" | grep -cvE '^[A-Z0-9_]+, int, -?[0-9]+, -?[0-9]+, -?[0-9]+, [0-9.]+, 0\.002$')
[ "$bad" -eq 0 ] || fail "$bad spsa lines not in the form 'name, int, value, min, max, c_end, r_end'"
[ "$("$tune" spsa </dev/null | tail -n +6)" = "$spsa" ] ||
  fail "'tavrel spsa' from the command line differs from the command"
options=$(printf '%s\n' "$spsa" |
  awk -F', ' '{ printf "option name %s type spin default %s min %s max %s\n", $1, $3, $4, $5 }')
expected=$(printf '%s\n' "$normal_uci" | grep -v '^uciok$'; printf '%s\nuciok\n' "$options")
[ "$tune_uci" = "$expected" ] || {
  fail "the tuning build's uci answer is not the normal one and the spsa rows"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$tune_uci")
}
[ -z "$(replies "$engine" spsa)" ] || fail "the normal build answers spsa"
[ "$(replies "$engine" 'setoption name RFP_MARGIN value 75')" = "unknown option 'RFP_MARGIN'" ] ||
  fail "the normal build knows RFP_MARGIN"

classic=$(nodes "$engine" bench) strong=$(nodes "$engine" 'bench strong')
[ "$(nodes "$tune" bench)" = "$classic" ] || fail "bench differs from the normal build's $classic"
[ "$(nodes "$tune" 'bench strong')" = "$strong" ] ||
  fail "bench strong differs from the normal build's $strong"
echo "bench $classic, bench strong $strong in both builds"
# A number read directly, one behind the reduction table, and a default set again.
for set in 'RFP_MARGIN value 90' 'LMR_BASE value 100' 'SEE_CAPTURE_MARGIN value 150'; do
  n=$(nodes "$tune" "setoption name $set" 'bench strong')
  echo "$set: bench strong $n"
  [ -n "$n" ] && [ "$n" != "$strong" ] || fail "setting $set leaves bench strong at $n"
done
[ "$(nodes "$tune" 'setoption name lmr_base value 75' 'bench strong')" = "$strong" ] ||
  fail "setting LMR_BASE to its default changes bench strong"
out=$(printf 'setoption name RFP_MARGIN value 151\nisready\nquit\n' | "$tune" 2>&1)
code=$?
[ $code -eq 1 ] && printf '%s\n' "$out" | grep -qxF 'RFP_MARGIN was too big 151 vs max 150' ||
  fail "an out-of-range value (status $code): $(printf '%s\n' "$out" | tail -n 1)"
[ $status -eq 0 ] && echo "tuning build: $count numbers as options, as the normal build at defaults"
exit $status
