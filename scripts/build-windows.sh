#!/usr/bin/env bash
# Builds the show for 64-bit Windows: build-windows/tovnik.exe (the show, a GUI program) and
# build-windows/tovnik-capture.exe, each one self-contained executable. Installs what is missing,
# makes the content images with the native tools (in the native build folder, default build),
# cross-builds SDL2 and libopenmpt once into the machine's cache (scripts/cross-libs.sh), then the
# programs with the windows preset. TOVNIK_NATIVE_BUILD and TOVNIK_WINDOWS_BUILD name other folders.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath -m "${TOVNIK_NATIVE_BUILD:-build}")
windows=$(realpath -m "${TOVNIK_WINDOWS_BUILD:-build-windows}")

bash scripts/install-deps.sh windows

if [ ! -f "$native/build.ninja" ]; then
  cmake -S . -B "$native" -G Ninja > "$native.configure.log" 2>&1 || { cat "$native.configure.log"; exit 1; }
fi
cmake --build "$native" --target tovnik_images --parallel "$(nproc)"

prefix=$(bash scripts/build-windows-libs.sh)

cmake --preset windows -B "$windows" -DTOVNIK_NATIVE_BUILD="$native" -DTOVNIK_WINDOWS_PREFIX="$prefix" \
  > "$windows.configure.log" 2>&1 || { cat "$windows.configure.log"; exit 1; }
cmake --build "$windows" --parallel "$(nproc)"
ls -l "$windows/tovnik.exe" "$windows/tovnik-capture.exe"
