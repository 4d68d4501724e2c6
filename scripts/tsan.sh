#!/usr/bin/env bash
# Builds the tests that cross threads (the audio layer, the music player and its noise effect, the
# start-up's workers) with clang and ThreadSanitizer (preset tsan), and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset tsan > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
cmake --build --preset tsan --parallel "$(nproc)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --preset tsan --timeout 900 --parallel "$(nproc)"
