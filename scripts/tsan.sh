#!/usr/bin/env bash
# Builds the tests with clang and ThreadSanitizer (preset tsan) and runs those that cross the audio
# thread: the audio layer, the music player, its noise effect, the show's music and the prefetch of
# archive entries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset tsan > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
cmake --build --preset tsan --parallel "$(nproc)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --preset tsan --parallel "$(nproc)"
