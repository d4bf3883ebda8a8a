#!/bin/sh
# The renderer's fades through this tree's renderer and another tree's, side
# by side: record_fades writes this tree's frames, replay_fades replays them
# through each renderer (the other's compiled here from this tree's source
# against the other tree's headers and its built libkorvane_platform.a) and
# the table shows CPU and bytes per frame of each, with the ratio of CPU.
# The two run in turn, case by case, ROUNDS times (3 by default), and the
# median of each is shown, so that a machine whose speed drifts slows both
# alike. A renderer without REP is replayed once per mode and screen, and
# set beside both of this tree's (rep 0 and 1).
# Usage: bench/renderer_side_by_side.sh OTHER_TREE [benchmark options]
# (this tree's build in BUILD, build/ by default; the other's in
# OTHER_TREE/build).
set -eu
other=${1:?usage: renderer_side_by_side.sh OTHER_TREE [benchmark options]}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/record_fades" "$work/fades"
${CXX:-c++} -std=c++20 -O2 -g -DNDEBUG -I"$other/src" "$here/bench/replay_fades.cpp" \
  "$other/build/libkorvane_platform.a" -lbenchmark -lpthread -o "$work/replay_other"

# Options given (a filter, say) choose the cases; each run then takes one.
"$build/bench/replay_fades" "$work/fades" "$@" --benchmark_list_tests 2>/dev/null >"$work/cases"
"$work/replay_other" "$work/fades" --benchmark_list_tests 2>/dev/null >"$work/other_cases"
printf "%-34s %12s %12s %7s %12s %12s\n" case cpu_us other_cpu_us ratio bytes other_bytes
while read -r name; do
  theirs=$name
  grep -qx "$theirs" "$work/other_cases" || theirs=$(echo "$name" | sed 's/rep:1$/rep:0/')
  grep -qx "$theirs" "$work/other_cases" || continue
  : >"$work/here" && : >"$work/there"
  round=0
  while [ "$round" -lt "$rounds" ]; do
    "$build/bench/replay_fades" "$work/fades" "$@" --benchmark_filter="^$name\$" \
      --benchmark_format=csv 2>/dev/null </dev/null >>"$work/here"
    "$work/replay_other" "$work/fades" "$@" --benchmark_filter="^$theirs\$" \
      --benchmark_format=csv 2>/dev/null </dev/null >>"$work/there"
    round=$((round + 1))
  done
  awk -F, -v name="$name" '
    /^name,/ { gsub(/"/, ""); for (i = 1; i <= NF; i++) column[FILENAME, $i] = i; next }
    /^"/ {
      n[FILENAME]++
      cpu[FILENAME, n[FILENAME]] = $column[FILENAME, "cpu_per_frame"] * 1e6
      bytes[FILENAME] = $column[FILENAME, "bytes_per_frame"]
    }
    function median(file,   i, j, t, m) {
      m = n[file]
      for (i = 1; i <= m; i++) v[i] = cpu[file, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    END {
      a = median(ARGV[1]); b = median(ARGV[2])
      printf "%-34s %12.1f %12.1f %7.2f %12.1f %12.1f\n", name, a, b, a / b, bytes[ARGV[1]], bytes[ARGV[2]]
    }' "$work/here" "$work/there"
done <"$work/cases"
