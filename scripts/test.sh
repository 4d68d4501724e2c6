#!/usr/bin/env bash
# Installs what is missing, builds one preset and runs its tests headless:
#   default   the show, its tools, tests and benchmarks, every test (the README's test command)
#   sanitize  clang with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, with the
#             libFuzzer targets (preset fuzz): every test, and every fuzz corpus replayed
#   tsan      clang with ThreadSanitizer: the tests that cross threads (the audio layer, the music
#             player and its noise effect, the start-up's workers)
# Usage: bash scripts/test.sh [default|sanitize|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
case $preset in
  default) ;;
  sanitize)
    preset=fuzz
    export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  tsan) export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ;;
  *)
    echo "usage: bash scripts/test.sh [default|sanitize|tsan]" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh
if [ "$preset" = default ]; then
  bash scripts/build.sh build
else
  cmake --preset "$preset" > "build-$preset.configure.log" 2>&1 || { cat "build-$preset.configure.log"; exit 1; }
  cmake --build --preset "$preset" --parallel "$(nproc)"
fi
ctest --preset "$preset" --timeout 900 --parallel "$(nproc)"
