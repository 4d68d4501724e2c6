#!/usr/bin/env bash
# The layer in a browser against Mesa: builds the scene program with emscripten, draws every scene
# in headless Chromium's software WebGL (SwiftShader), and compares each picture with the one
# Mesa's own fixed-function pipeline draws from the same calls (written by the native tests).
#   tests/gl/web/browser/check.sh [NATIVE_BUILD] [OUT]    (defaults: build, build/gl1-browser)
set -euo pipefail
cd "$(dirname "$0")/../../../.."
native=${1:-build}
out=${2:-$native/gl1-browser}
mkdir -p "$out/mesa"

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
em++ -std=c++20 -O2 -I. -Itests -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  gl/web/*.cpp gl/web/webgl/WebGLFunctions.cpp base/Trace.cpp \
  tests/gl/web/GL1Calls.cpp tests/gl/web/GL1Scenes.cpp tests/gl/web/browser/ScenePictures.cpp \
  gl/web/webgl/GLNames.cpp -o "$out/scene-pictures.js"
cp tests/gl/web/browser/index.html "$out/"

TOVNIK_GL1_PICTURES="$out/mesa" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$native/tests/tovnik-tests" --gtest_filter='Scenes/FixedFunctionPixelTest.*' > "$out/native.log"

chromium --headless --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader --disable-gpu-sandbox \
  --virtual-time-budget=60000 --dump-dom "file://$(realpath "$out")/index.html" > "$out/page.html" 2> "$out/chromium.log"

python3 tests/gl/web/browser/compare.py "$out/page.html" "$out/mesa"
