#!/usr/bin/env bash
# Cross-builds the show's Windows libraries from Debian's own source packages: SDL2 (static, only
# the video, audio, events, threads and timers the show uses) and libopenmpt (static, no optional
# codecs, no debugging information), installed into CACHE/prefix, the two side by side. The sources
# come through a private apt state whose deb-src lines name the archives this machine already uses,
# so the machine's own apt setup is untouched. SDL2's configure probes (some 180 small compile-and-link
# tests, one after another) are answered from the recorded answers in cmake/toolchains/ when they were
# recorded with the installed toolchain and SDL2; otherwise they run, and their answers are left in
# CACHE/work/sdl2-probes.cmake to record. A second run with the same recipe finds CACHE/prefix/recipe
# and returns at once.
# Usage: build-windows-libs.sh CACHE
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
cache=$(realpath -m "${1:?usage: build-windows-libs.sh CACHE}")
prefix=$cache/prefix
toolchain=$repo/cmake/toolchains/mingw-w64-x86_64.cmake
sdl_probes=$repo/cmake/toolchains/mingw-w64-x86_64-sdl2-probes.cmake
recipe=$(cat "$0" "$toolchain" "$sdl_probes" | sha256sum | cut -c1-16)

if [ "$(cat "$prefix/recipe" 2>/dev/null)" = "$recipe" ]; then
  echo "Windows libraries: up to date in $prefix"
  exit 0
fi

# The machine's binary archives, as source entries: deb822 files and one-line lists alike.
deb_src_lines() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = uris = suites = components = key = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          split($i, kv, ":[ \t]*"); name = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
          sub(/^[ \t]+/, "", value)
          if (name == "types") types = value
          else if (name == "uris") uris = value
          else if (name == "suites") suites = value
          else if (name == "components") components = value
          else if (name == "signed-by" && value ~ /^\//) key = value
        }
        if (types !~ /(^| )deb( |$)/) next
        option = key == "" ? "" : "[signed-by=" key "] "
        n = split(uris, u, " "); m = split(suites, s, " ")
        for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print "deb-src " option u[a] " " s[b] " " components
      }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$file"
  done
}

work=$cache/work
apt_dir=$cache/apt
rm -rf "${work:?}" "${prefix:?}"
mkdir -p "$work/src" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
deb_src_lines > "$apt_dir/sources.list"
[ -s "$apt_dir/sources.list" ] || { echo "no apt sources found on this machine" >&2; exit 1; }
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
)
apt-get "${apt_options[@]}" -qq update
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source libsdl2 libopenmpt) > "$work/source.log" 2>&1 ||
  { cat "$work/source.log"; exit 1; }
sdl_source=$(find "$work/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
openmpt_source=$(find "$work/src" -maxdepth 1 -type d -name 'libopenmpt-*' | head -n 1)
[ -n "$sdl_source" ] && [ -n "$openmpt_source" ] || { echo "apt-get source gave no SDL2 or libopenmpt tree" >&2; exit 1; }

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

# Each build has serial stretches (configure, the last objects, archiving): side by side they keep
# every core busy. Each writes its own log and says when it is done.
jobs=$(nproc)
if ((${#probe_answers[@]})); then
  echo "SDL2 from $(basename "$sdl_source"), its probes answered from $(basename "$sdl_probes")"
else
  echo "SDL2 from $(basename "$sdl_source"), its probes run (no answers recorded for $probed_with)"
fi
echo "libopenmpt from $(basename "$openmpt_source")"
start=$SECONDS
(
  build_sdl2 > "$work/sdl2.log" 2>&1
  echo "SDL2: built in $((SECONDS - start)) s"
) &
sdl_pid=$!
(
  build_openmpt > "$work/openmpt.log" 2>&1
  echo "libopenmpt: built in $((SECONDS - start)) s"
) &
openmpt_pid=$!
failed=0
wait "$sdl_pid" || { tail -n 40 "$work/sdl2.log"; echo "SDL2: build failed (log: $work/sdl2.log)" >&2; failed=1; }
wait "$openmpt_pid" || { tail -n 40 "$work/openmpt.log"; echo "libopenmpt: build failed (log: $work/openmpt.log)" >&2; failed=1; }
((failed == 0)) || exit 1
if ((${#probe_answers[@]} == 0)); then
  echo "SDL2's probes ran; to answer them from now on: cp $work/sdl2-probes.cmake $sdl_probes"
fi

echo "$recipe" > "$prefix/recipe"
echo "Windows libraries: installed in $prefix"
