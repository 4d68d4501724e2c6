#!/usr/bin/env bash
# Builds everything with clang, warnings as errors, AddressSanitizer, UndefinedBehaviorSanitizer and
# the libFuzzer targets (preset fuzz), then runs every test and replays every fuzz corpus under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset fuzz > build-fuzz.configure.log 2>&1 || { cat build-fuzz.configure.log; exit 1; }
cmake --build --preset fuzz --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset fuzz --timeout 900 --parallel "$(nproc)"
