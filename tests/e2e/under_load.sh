#!/usr/bin/env bash
# The whole runs and the screens end to end while every core is kept busy:
# a loaded machine cuts the program's output into reads at other places and
# lets frames pile up, which is where a screen drifting from the program's
# idea of it showed. Usage: under_load.sh E2E_TESTS [ROUNDS]
set -euo pipefail
tests=$1
rounds=${2:-2}
busy=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null' EXIT
status=0
for round in $(seq "$rounds"); do
  runs=()
  for filter in 'ApplicationRun*Ansi*' 'ApplicationRun*Ascii*' 'ApplicationRun*Vga*' \
      'ApplicationRun*Musician*' 'ScreensInATerminal.*'; do
    "$tests" --gtest_filter="$filter" >"under-load-$round-${filter//[^A-Za-z]/}.log" 2>&1 &
    runs+=($!)
  done
  for run in "${runs[@]}"; do
    if ! wait "$run"; then status=1; fi
  done
  if [ "$status" != 0 ]; then
    echo "round $round failed:"
    grep -h -A20 "Failure" under-load-"$round"-*.log || true
    exit 1
  fi
  echo "round $round passed"
done
