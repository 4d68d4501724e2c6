#!/usr/bin/env bash
# Cross-builds the show's Windows libraries from Debian's own source packages: SDL2 (static, only
# the video, audio, events, threads and timers the show uses) and libopenmpt (static, no optional
# codecs, no debugging information), the two side by side, into a folder of the machine's cache
# named after this recipe (see cross-libs.sh). SDL2's configure probes (some 180 small
# compile-and-link tests, one after another) are answered from the recorded answers in
# cmake/toolchains/ when they were recorded with the installed toolchain and SDL2; otherwise they
# run, and their answers are left in the cache's work/sdl2-probes.cmake to record. A second run with
# the same recipe finds the folder complete and returns at once. Progress goes to standard error;
# the installed prefix is the one line on standard output.
# Usage: build-windows-libs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/cross-libs.sh
toolchain=$repo/cmake/toolchains/mingw-w64-x86_64.cmake
sdl_probes=$repo/cmake/toolchains/mingw-w64-x86_64-sdl2-probes.cmake
recipe=$(cat "$0" scripts/cross-libs.sh "$toolchain" "$sdl_probes" | sha256sum | cut -c1-16)

begin_cross_libs windows Windows "$recipe"

# What SDL2's probes depend on: the compiler, the Windows headers and C runtime, the linker, CMake's
# checks and SDL2's own list of questions.
sdl_version=$(sed -n 's/^Version: //p' "$work"/src/libsdl2_*.dsc)
probed_with="$(dpkg-query -W -f='${Package}=${Version} ' gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
  binutils-mingw-w64-x86-64 cmake)libsdl2=$sdl_version"
probe_answers=()
if [ "$(sed -n 's/^# answers from: //p' "$sdl_probes")" = "$probed_with" ]; then
  probe_answers=(-C "$sdl_probes")
fi

# Writes the answers of the probes just run, as an initial cache for another configure.
record_sdl_probes() {
  {
    echo "# SDL2's configure probes as Debian's mingw-w64 toolchain answered them, written by"
    echo "# scripts/build-windows-libs.sh; it reads them (cmake -C) only while the versions below are installed."
    echo "# answers from: $probed_with"
    grep -E '^(HAVE_[A-Z0-9_]+|STDC_HEADERS|LIBC_IS_GLIBC):INTERNAL=' "$work/sdl2/CMakeCache.txt" |
      sed -E 's/^([A-Z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } > "$work/sdl2-probes.cmake"
}

build_sdl2() {
  cmake "${probe_answers[@]}" -S "$sdl_source" -B "$work/sdl2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_CCACHE=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_RENDER=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF
  if ((${#probe_answers[@]} == 0)); then
    record_sdl_probes
  fi
  cmake --build "$work/sdl2" --parallel "$jobs"
  cmake --install "$work/sdl2"
}

build_openmpt() {
  # A copy that keeps the timestamps, or make would try to regenerate the autotools files.
  cp -a "$openmpt_source" "$work/openmpt"
  cd "$work/openmpt"
  PKG_CONFIG_LIBDIR=/nonexistent ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" \
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 \
    --disable-shared --enable-static --disable-dependency-tracking \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-pulseaudio \
    --without-portaudio --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac
  make -j"$jobs"
  make install
}

jobs=$(nproc)
if ((${#probe_answers[@]})); then
  echo "SDL2 from $(basename "$sdl_source"), its probes answered from $(basename "$sdl_probes")" >&2
else
  echo "SDL2 from $(basename "$sdl_source"), its probes run (no answers recorded for $probed_with)" >&2
fi
echo "libopenmpt from $(basename "$openmpt_source")" >&2
build_both "$work"
if ((${#probe_answers[@]} == 0)); then
  echo "SDL2's probes ran; to answer them from now on: cp $work/sdl2-probes.cmake $sdl_probes" >&2
fi

touch "$prefix/complete"
echo "Windows libraries: installed in $prefix" >&2
echo "$prefix"
