#!/usr/bin/env bash
# Runs one built-in suite through the engine's command loop and checks its summary line.
# usage: run_suite.sh ENGINE "COMMAND" "EXPECTED LINE"
set -u
engine=$1 command=$2 expected=$3
out=$(printf '%s\nquit\n' "$command" | "$engine")
status=$?
printf '%s\n' "$out" | tail -n 5
if [ $status -ne 0 ]; then echo "engine exited with status $status"; exit 1; fi
if ! printf '%s\n' "$out" | grep -qxF -- "$expected"; then
  echo "missing summary line: '$expected'"
  exit 1
fi
