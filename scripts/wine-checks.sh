#!/usr/bin/env bash
# Runs the Windows programs of build-windows/ under Wine on a virtual X display (Xvfb, with Mesa's
# llvmpipe behind Wine's OpenGL) and checks them against the native programs of the native build
# folder (default build; TOVNIK_WINDOWS_BUILD and TOVNIK_NATIVE_BUILD name others, as for
# scripts/build-windows.sh):
#  - tovnik-capture.exe --at 60 --at 160 --until 161 writes the native capture's frames, and its
#    --stats the native capture's music levels, which are not zero from 50 s on;
#  - its --video hands ffmpeg the frames (four bytes a pixel, as the capture reads them back) and
#    the samples through its two pipes (a stand-in ffmpeg.exe counts them), and with no ffmpeg on
#    the PATH it says so and fails;
#  - tovnik.exe opens its window, draws, and ends with status 0 when a key is sent.
# Every program runs with a time limit and standard input from /dev/null: one that hangs fails its
# check, and none can stop the script by reading the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
exec < /dev/null
native=$(realpath -m "${TOVNIK_NATIVE_BUILD:-build}")
windows=$(realpath -m "${TOVNIK_WINDOWS_BUILD:-build-windows}")
for program in "$windows/tovnik.exe" "$windows/tovnik-capture.exe"; do
  [ -f "$program" ] || { echo "wine-checks: no $program; build it first (scripts/build-windows.sh)" >&2; exit 1; }
done
cmake --build "$native" --target tovnik-capture --parallel "$(nproc)" > /dev/null

work=$(mktemp -d /tmp/tovnik-wine.XXXXXX)
xvfb_pid=""
finish() {
  WINEPREFIX=$work/prefix timeout 30 wineserver -k 2> /dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "${work:?}"
}
trap finish EXIT
# Ended from outside (a time limit): still stop Wine and the display and remove the work folder.
trap 'exit 143' TERM INT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# The virtual display: 640 x 480 at 24 bits, the show's own mode; Xvfb picks a free display number.
# It lives no longer than the checks could.
timeout 1800 Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
# A prefix of our own, no debugger dialogs or add-on installers, no Wine chatter on standard error.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe="
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
timeout -k 10 300 wineboot --init > /dev/null 2>&1
timeout 120 wineserver -w
# A Windows program under Wine, ended after LIMIT seconds (status 124).
win() {
  local limit=$1
  shift
  timeout -k 10 "$limit" wine "$@"
}

# Raw RGB bytes of a PNG, for comparing pixels rather than files.
rgb() { timeout 60 ffmpeg -nostdin -v error -i "$1" -f rawvideo -pix_fmt rgb24 -y "$2"; }

echo "== distribution: each program needs only DLLs that every Windows has"
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|imm32|version|winmm|setupapi|opengl32|glu32|msvcrt|api-ms-win-.*)\.dll$'
for program in "$windows/tovnik.exe" "$windows/tovnik-capture.exe"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  others=$(grep -Ev "$system_dlls" <<< "$dlls" || true)
  if [ -z "$others" ]; then
    pass "$(basename "$program") imports only $(tr '\n' ' ' <<< "$dlls")"
  else
    fail "$(basename "$program") imports $(tr '\n' ' ' <<< "$others")"
  fi
done

echo "== frames and music levels: tovnik-capture.exe against the native capture"
mkdir -p "$work/linux" "$work/windows"
# Both captures at once: each leaves a core idle much of the time.
SDL_VIDEODRIVER=offscreen timeout -k 10 1500 "$native/tovnik-capture" --at 60 --at 160 --until 161 --out "$work/linux" \
  --stats "$work/linux/stats.csv" > "$work/native.out" 2>&1 &
native_pid=$!
win 1500 "$windows/tovnik-capture.exe" --at 60 --at 160 --until 161 --out "$work/windows" \
  --stats "$work/windows/stats.csv" > "$work/capture.out" 2>&1 || { cat "$work/capture.out" >&2; fail "capture ran"; }
wait "$native_pid" || { cat "$work/native.out" >&2; exit 1; }
for at in 60 160; do
  linux=$work/linux/frame_$at.png
  windows_frame=$work/windows/frame_$at.png
  if [ ! -f "$windows_frame" ]; then
    fail "frame at $at s written"
  elif cmp -s "$linux" "$windows_frame"; then
    pass "frame at $at s: byte-identical to the native capture's"
  else
    rgb "$linux" "$work/linux.rgb"
    rgb "$windows_frame" "$work/windows.rgb"
    # mingw's sinf and cosf differ from glibc's in the last bit for some angles: a bone turns by a
    # sliver of a pixel and a pixel on a triangle's edge can change. A few such pixels pass; a real
    # fault (another time, a missing layer, other colours) changes thousands.
    # cmp -l: the offset and both values (octal) of every byte that differs.
    if summary=$({ cmp -l "$work/linux.rgb" "$work/windows.rgb" || true; } | awk -v at="$at" -v limit=100 '
      function octal(text,   i, value) { for (i = 1; i <= length(text); i++) value = value * 8 + substr(text, i, 1); return value }
      { d = octal($2) - octal($3); if (d < 0) d = -d; if (d > max) max = d
        pixel = int(($1 - 1) / 3)
        if (!(pixel in pixels)) { pixels[pixel] = 1; if (++n <= 8) where = where sprintf(" (%d, %d)", pixel % 640, int(pixel / 640)) } }
      END { printf "frame at %s s: %d of 307200 pixels differ from the native capture'"'"'s (at most %d may), largest channel difference %d; at%s%s\n",
              at, n, limit, max, where, (n > 8 ? " ..." : "")
            exit (n > limit ? 1 : 0) }'); then
      pass "$summary"
    else
      fail "$summary"
    fi
  fi
done
# Frame, show time and both levels of every frame (the frame's milliseconds are wall time).
columns() { tr -d '\r' < "$1" | cut -d, -f1,2,4,5; }
if [ "$(columns "$work/linux/stats.csv")" = "$(columns "$work/windows/stats.csv")" ]; then
  pass "stats: show times and music levels of all $(($(wc -l < "$work/windows/stats.csv") - 1)) frames equal the native capture's"
else
  fail "stats differ from the native capture's"
fi
silent=$(tr -d '\r' < "$work/windows/stats.csv" | awk -F, 'NR > 1 && $2 >= 50 {
    second = int($2); seen[second] = 1; if ($4 > 0 || $5 > 0) loud[second] = 1 }
  END { for (s in seen) if (!(s in loud)) printf "%s ", s }')
if [ -z "$silent" ]; then
  pass "music levels: not zero in any second from 50 s on"
else
  fail "music levels: zero throughout the seconds $silent"
fi

echo "== --video: the two pipes to ffmpeg, and no ffmpeg at all"
mkdir -p "$work/fakebin"
x86_64-w64-mingw32-gcc-posix -O2 -o "$work/fakebin/ffmpeg.exe" tests/windows/pipe_counter.c
WINEPATH="$(timeout 60 winepath -w "$work/fakebin")" win 120 "$windows/tovnik-capture.exe" --fps 10 --until 1 \
  --video "$work/video.mp4" --stats "$work/video.csv" > "$work/video.out" 2>&1 || { cat "$work/video.out" >&2; fail "capture --video ran"; }
frames=$(($(wc -l < "$work/video.csv") - 1))
expected="video $((frames * 640 * 480 * 4)) audio $((frames * 4410 * 4))"
if [ "$(tr -d '\r' < "$work/video.mp4" 2> /dev/null)" = "$expected" ]; then
  pass "--video: ffmpeg got $frames frames on its standard input and their samples on descriptor 3"
else
  fail "--video: expected \"$expected\", the stand-in ffmpeg wrote \"$(cat "$work/video.mp4" 2> /dev/null)\""
fi
status=0
win 120 "$windows/tovnik-capture.exe" --until 0 --video "$work/none.mp4" > "$work/none.out" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q "needs ffmpeg, and there is none on the PATH" "$work/none.out"; then
  pass "--video without ffmpeg: \"$(tr -d '\r' < "$work/none.out")\", status $status"
else
  fail "--video without ffmpeg: status $status, said \"$(cat "$work/none.out")\""
fi

echo "== tovnik.exe: opens, draws, ends on a key"
win 300 "$windows/tovnik.exe" > "$work/show.out" 2>&1 &
show_pid=$!
# xdotool ends on an X error when a window vanishes while it looks (Wine and SDL open and close
# helper windows while the show starts), so it looks again until the window is there, for a minute.
window=""
for _ in $(seq 60); do
  window=$(timeout 10 xdotool search --onlyvisible --name '^tovnik$' 2> /dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 1
done
if [ -z "$window" ]; then
  fail "tovnik.exe opened no window"
  kill "$show_pid" 2> /dev/null || true
else
  pass "tovnik.exe opened its window"
  # The opening is dark: drawing shows as a picture of several shades that moves.
  grab() { timeout 60 ffmpeg -nostdin -v error -f x11grab -video_size 640x480 -i "$DISPLAY" -frames:v 1 -f rawvideo -pix_fmt gray -y "$1"; }
  sleep 8
  grab "$work/screen1.gray"
  sleep 2
  grab "$work/screen2.gray"
  shades=$(od -An -v -tu1 -w1 "$work/screen2.gray" | sort -u | wc -l)
  if [ "$shades" -gt 4 ] && ! cmp -s "$work/screen1.gray" "$work/screen2.gray"; then
    pass "tovnik.exe draws: $shades shades of grey on the screen, and the picture moves"
  else
    fail "tovnik.exe draws: $shades shades of grey on the screen; moving: $(cmp -s "$work/screen1.gray" "$work/screen2.gray" && echo no || echo yes)"
  fi
  timeout 30 xdotool windowactivate --sync "$window" key space 2> /dev/null || timeout 30 xdotool key space
  timeout 60 tail --pid="$show_pid" -f /dev/null || kill "$show_pid" 2> /dev/null || true
  status=0
  wait "$show_pid" || status=$?
  if [ "$status" -eq 0 ]; then
    pass "tovnik.exe ended with status 0 on a key"
  else
    fail "tovnik.exe ended with status $status"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "wine-checks: $failures failed" >&2
  exit 1
fi
echo "wine-checks: all passed"
