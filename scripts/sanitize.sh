#!/usr/bin/env bash
# Builds everything with clang, warnings as errors, AddressSanitizer, UndefinedBehaviorSanitizer and
# the libFuzzer targets, then runs every test and replays every fuzz corpus under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
CC=clang CXX=clang++ bash scripts/build.sh build-sanitize -DTOVNIK_WERROR=ON -DTOVNIK_FUZZ=ON
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"
