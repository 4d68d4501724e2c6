#!/usr/bin/env bash
# Builds the show's libraries for WebAssembly with Debian's emscripten from Debian's own source
# packages: SDL2 (static, no threads, only the video, audio, events and timers the show uses) and
# libopenmpt (static, no optional codecs, no debugging information), the two side by side, into a
# folder of the machine's cache named after this recipe (see cross-libs.sh). A second run with the
# same recipe finds the folder complete and returns at once. Progress goes to standard error; the
# installed prefix is the one line on standard output.
# Usage: build-web-libs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cross-libs.sh
recipe=$(cat "$0" scripts/cross-libs.sh <(dpkg-query -W -f='${Version}' emscripten) | sha256sum | cut -c1-16)
# Debian's emscripten runs its JavaScript tools with node, which finds their modules only here.
export NODE_PATH=/usr/share/nodejs

begin_cross_libs web WebAssembly "$recipe"

build_sdl2() {
  emcmake cmake -S "$sdl_source" -B "$work/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF \
    -DSDL_VULKAN=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF
  cmake --build "$work/sdl2" --parallel "$jobs"
  cmake --install "$work/sdl2"
}

build_openmpt() {
  # A copy that keeps the timestamps, or make would try to regenerate the autotools files.
  cp -a "$openmpt_source" "$work/openmpt"
  cd "$work/openmpt"
  PKG_CONFIG_LIBDIR=/nonexistent emconfigure ./configure --host=wasm32-unknown-none --prefix="$prefix" \
    CFLAGS=-O2 CXXFLAGS=-O2 --disable-shared --enable-static --disable-dependency-tracking \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-pulseaudio \
    --without-portaudio --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac
  emmake make -j"$jobs" libopenmpt.la
  mkdir -p "$prefix/lib" "$prefix/include/libopenmpt"
  cp .libs/libopenmpt.a "$prefix/lib/"
  cp libopenmpt/libopenmpt.h libopenmpt/libopenmpt.hpp libopenmpt/libopenmpt_config.h libopenmpt/libopenmpt_version.h \
    libopenmpt/libopenmpt_ext.h libopenmpt/libopenmpt_ext.hpp "$prefix/include/libopenmpt/"
}

jobs=$(nproc)
echo "SDL2 from $(basename "$sdl_source"), libopenmpt from $(basename "$openmpt_source"), for WebAssembly" >&2
build_both "$work"
touch "$prefix/complete"
echo "WebAssembly libraries: installed in $prefix" >&2
echo "$prefix"
