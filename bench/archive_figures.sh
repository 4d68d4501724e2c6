#!/usr/bin/env bash
# The archive's figures in one run:
#  1. unpack throughput of a compressed entry against zlib's inflate on the same content
#     (Google Benchmark medians; the content is a mixed file of text, binaries and noise);
#  2. whole-process extraction of that entry: tovnik-rar against unar (medians of N runs);
#  3. packed sizes of the show's images against gzip -9 of the same files.
# usage: bench/archive_figures.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
cmake --build "$build" --target tovnik-bench tovnik-rar tovnik-tests > /dev/null
rar="$build/tools/rar/tovnik-rar"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Mixed content of 4.5 MB: text, program code and data from this build.
{
  cat README.md scripts/*.sh archive/*.cpp archive/*.hpp tools/rar/*.cpp
  find /usr/share/common-licenses -type f -exec cat {} + 2> /dev/null || true
  cat "$build/tests/tovnik-tests" "$build"/archive/libtovnik_archive.a "$build/bench/tovnik-bench"
} > "$work/mixed.bin"
truncate -s 4500000 "$work/mixed.bin"
size=$(stat -c %s "$work/mixed.bin")
echo "content: $size bytes of mixed text and binaries"

echo "== unpack throughput (median of 5 repetitions)"
TOVNIK_BENCH_INPUT="$work/mixed.bin" "$build/bench/tovnik-bench" --benchmark_filter='rarUnpack|zlibInflate' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null \
  | awk -F, '/_median"/ {gsub(/"/, "", $1); name = $1; sub(/_median/, "", name); rate[name] = $6 / 1e6; printf "%-12s %8.1f MB/s\n", name, rate[name]}
             END {if (rate["zlibInflate"] > 0) printf "ratio rar/zlib: %.2f (target at least 1.25)\n", rate["rarUnpack"] / rate["zlibInflate"]}'

# Medians over N runs of the wall time and of the processor time (user + system) in milliseconds;
# on a shared machine the processor time is the steadier figure.
median_ms() {
  local walls=() cpus=()
  local TIMEFORMAT='%3R %3U %3S'
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    local line
    line=$({ time "$@" > /dev/null 2>&1; } 2>&1)
    walls+=("$(awk '{print $1 * 1000}' <<< "$line")")
    cpus+=("$(awk '{print ($2 + $3) * 1000}' <<< "$line")")
  done
  local wall cpu
  wall=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$wall $cpu"
}

echo "== whole-process extraction (median of $runs runs)"
"$rar" pack "$work/mixed.rar" "$work/mixed.bin"
echo "packed: $(stat -c %s "$work/mixed.rar") bytes; gzip -9: $(gzip -9 -c "$work/mixed.bin" | wc -c) bytes"
read -r ours_wall ours_cpu <<< "$(median_ms "$rar" extract "$work/mixed.rar" mixed.bin "$work/out/mixed.bin")"
if command -v unar > /dev/null; then
  read -r unar_wall unar_cpu <<< "$(median_ms unar -q -f -o "$work/out" "$work/mixed.rar")"
  unar -q -f -o "$work/out" "$work/mixed.rar" > /dev/null && cmp -s "$work/out/mixed.bin" "$work/mixed.bin" \
    || echo "warning: unar's output differs"
  echo "tovnik-rar extract: wall $ours_wall ms, cpu $ours_cpu ms; unar: wall $unar_wall ms, cpu $unar_cpu ms"
  awk -v ow="$ours_wall" -v oc="$ours_cpu" -v tw="$unar_wall" -v tc="$unar_cpu" \
    'BEGIN {printf "ratio unar/tovnik-rar: wall %.2f, cpu %.2f (target at least 4)\n", tw / ow, (oc > 0 ? tc / oc : 0)}'
else
  echo "tovnik-rar extract: wall $ours_wall ms, cpu $ours_cpu ms; unar not installed"
fi

echo "== image sizes against gzip -9 of the same files"
for image in music data; do
  file="$build/images/$image.rar"
  [ -f "$file" ] || { echo "$image: no image built"; continue; }
  names=$("$rar" list "$file" | awk 'NR > 1 && NF >= 5 && $2 ~ /^[0-9]+$/ {print $1}')
  gz=0
  for name in $names; do
    [ -f "$build/content/$name" ] && gz=$((gz + $(gzip -9 -n -c "$build/content/$name" | wc -c)))
  done
  count=$(printf '%s\n' $names | grep -c . || true)
  echo "$image image: $(stat -c %s "$file") bytes, $count entries; gzip -9 of each file: $gz bytes"
done
