#!/bin/sh
# The renderer's fades through this tree's renderer and another tree's, side
# by side: record_fades writes this tree's frames, replay_fades replays them
# through each renderer (the other's compiled here from this tree's source
# against the other tree's headers and its built libkorvane_platform.a) and
# the table shows CPU and bytes per frame of each, with the ratio of CPU.
# Given --benchmark_repetitions, the medians are shown. A renderer without REP is replayed once per mode and screen, and set
# beside both of this tree's (rep 0 and 1).
# Usage: bench/renderer_side_by_side.sh OTHER_TREE [benchmark options]
# (this tree's build in BUILD, build/ by default; the other's in
# OTHER_TREE/build).
set -eu
other=${1:?usage: renderer_side_by_side.sh OTHER_TREE [benchmark options]}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/record_fades" "$work/fades"
${CXX:-c++} -std=c++20 -O2 -g -DNDEBUG -I"$other/src" "$here/bench/replay_fades.cpp" \
  "$other/build/libkorvane_platform.a" -lbenchmark -lpthread -o "$work/replay_other"
"$build/bench/replay_fades" "$work/fades" --benchmark_format=csv "$@" >"$work/here.csv" 2>/dev/null
"$work/replay_other" "$work/fades" --benchmark_format=csv "$@" >"$work/other.csv" 2>/dev/null

# Each CSV row: the case's name, then the columns its header names.
awk -F, '
  FNR == 1 { file++ }
  /^name,/ { gsub(/"/, ""); for (i = 1; i <= NF; i++) column[file, $i] = i; next }
  !/^"FadeFrame/ || /_(mean|stddev|cv)"/ { next }
  {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    cpu[file, name] = $column[file, "cpu_per_frame"] * 1e6
    bytes[file, name] = $column[file, "bytes_per_frame"]
    if (file == 1) order[++cases] = name
  }
  END {
    printf "%-34s %12s %12s %7s %12s %12s\n", "case",
      "cpu_us", "other_cpu_us", "ratio", "bytes", "other_bytes"
    for (c = 1; c <= cases; c++) {
      name = order[c]
      theirs = name
      if (!((2, theirs) in cpu)) sub(/rep:1$/, "rep:0", theirs)
      if (!((2, theirs) in cpu)) continue
      printf "%-34s %12.1f %12.1f %7.2f %12.1f %12.1f\n", name, cpu[1, name], cpu[2, theirs],
        cpu[1, name] / cpu[2, theirs], bytes[1, name], bytes[2, theirs]
    }
  }' "$work/here.csv" "$work/other.csv"
