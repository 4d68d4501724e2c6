#!/usr/bin/env bash
# Runs libFuzzer targets of a fuzz build (-DTOVNIK_FUZZ=ON) from their corpora, each for at most
# SECONDS or RUNS executions, and prints per target: the coverage edges after the corpus is
# replayed, the edges at the end, the executions and the findings (crash, leak, timeout files).
# Afterwards the new inputs that add coverage are merged into fuzz/corpus/<name> (the seeds stay), and
# findings are copied to fuzz/findings/<name>/ with the end of the log.
# usage: fuzz/run.sh BUILD_DIR [SECONDS] [RUNS] [TARGET...]   (targets: archive, scene, tga, ...)
# FUZZ_LOG_DIR, when set, keeps each target's libFuzzer log there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [RUNS] [TARGET...]}
seconds=${2:-1200}
runs=${3:-10000000}
shift $(( $# < 3 ? $# : 3 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" _fuzz.cpp)")
  done
fi
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-16s %11s %9s %11s %8s %s\n' target edges_start edges_end executions seconds findings
for name in "${targets[@]}"; do
  binary=$build/fuzz/${name}_fuzz
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus" "$work/$name/new" "$work/$name/findings"
  log=$work/$name/log
  start=$(date +%s)
  "$binary" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name/findings/" "$work/$name/new" "$corpus" > "$log" 2>&1 || true
  elapsed=$(( $(date +%s) - start ))
  if [ -n "${FUZZ_LOG_DIR:-}" ]; then
    cp "$log" "$FUZZ_LOG_DIR/$name.log"
  fi
  edges_start=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || echo -)
  edges_end=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo -)
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo -)
  findings=$(ls "$work/$name/findings" | tr '\n' ' ')
  if [ -n "$findings" ]; then
    mkdir -p "fuzz/findings/$name"
    cp "$work/$name/findings/"* "fuzz/findings/$name/"
    tail -n 60 "$log" > "fuzz/findings/$name/log-tail.txt"
  fi
  "$binary" -merge=1 -timeout=10 -rss_limit_mb=2048 "$corpus" "$work/$name/new" > "$work/$name/merge.log" 2>&1 || true
  printf '%-16s %11s %9s %11s %8s %s\n' "$name" "$edges_start" "$edges_end" "$executions" "$elapsed" "${findings:-none}"
done
