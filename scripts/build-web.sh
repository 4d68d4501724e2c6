#!/usr/bin/env bash
# Builds the show's web page into build-web/, ready for any static file server: index.html,
# tovnik.js and tovnik.wasm (the show, its content images inside). Installs what is missing, makes
# the content images with the native tools (in the native build folder, default build), builds SDL2
# and libopenmpt for WebAssembly once into the machine's cache (scripts/cross-libs.sh), then the show
# with Debian's emscripten. TOVNIK_NATIVE_BUILD and TOVNIK_WEB_BUILD name other folders; extra
# arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath -m "${TOVNIK_NATIVE_BUILD:-build}")
web=$(realpath -m "${TOVNIK_WEB_BUILD:-build-web}")
# Debian's emscripten runs its JavaScript tools with node, which finds their modules only here.
export NODE_PATH=/usr/share/nodejs

bash scripts/install-deps.sh web

if [ ! -f "$native/build.ninja" ]; then
  cmake -S . -B "$native" -G Ninja > "$native.configure.log" 2>&1 || { cat "$native.configure.log"; exit 1; }
fi
cmake --build "$native" --target tovnik_images --parallel "$(nproc)"

prefix=$(bash scripts/build-web-libs.sh)

emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVNIK_NATIVE_BUILD="$native" \
  -DTOVNIK_WEB_PREFIX="$prefix" "$@" > "$web.configure.log" 2>&1 || { cat "$web.configure.log"; exit 1; }
cmake --build "$web" --target tovnik --parallel "$(nproc)"
ls -l "$web/index.html" "$web/tovnik.js" "$web/tovnik.wasm"
