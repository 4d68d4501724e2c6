#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing tovnik need; with the
# argument "windows" also those of the Windows build and its tests under Wine, with "web" those of
# the web page and its checks in headless Chromium.
# Installs only what is missing; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libopenmpt-dev openmpt123 xmp
  zlib1g-dev libpng-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  unar ffmpeg schism python3 python3-numpy
)
# The cross compilers, zlib for mingw, dpkg-dev to unpack the SDL2 and libopenmpt source packages,
# and Wine on a virtual X display with the X libraries it loads.
windows_packages=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libz-mingw-w64-dev dpkg-dev
  wine wine64 xvfb xdotool
  libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3 libxrender1 libxxf86vm1
)
# Debian's emscripten (with its clang, lld and binaryen), dpkg-dev to unpack the SDL2 and libopenmpt
# source packages, Chromium and the node that drives it (with npm, which some node packages carry
# themselves).
web_packages=(emscripten dpkg-dev chromium nodejs)
command -v npm > /dev/null || web_packages+=(npm)
case "${1:-}" in
  "") ;;
  windows) packages+=("${windows_packages[@]}") ;;
  web) packages+=("${web_packages[@]}") ;;
  *) echo "usage: install-deps.sh [windows|web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
