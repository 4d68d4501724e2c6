# Shared by the scripts that cross-build SDL2 and libopenmpt from Debian's own source packages
# (build-windows-libs.sh, build-web-libs.sh); sourced, not run. A target's libraries live in the
# machine's cache, outside any checkout, in a folder named after the target and its recipe (a hash of
# the build script, this file and their inputs), so every checkout on the machine shares them and a
# changed recipe builds beside the old one.

# The folder that holds the cross-built libraries of every target.
cross_libs_root() {
  echo "${TOVNIK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovnik}"
}

# Sets prefix and work for TARGET's libraries of RECIPE (LABEL names them in messages). When that
# prefix is complete, prints it and ends the calling script; otherwise starts afresh in work with the
# source packages unpacked (fetch_sources). The caller builds into prefix, then finish_cross_libs.
begin_cross_libs() {
  local target=$1 label=$2 recipe=$3 cache
  cache=$(cross_libs_root)/$target-$recipe
  prefix=$cache/prefix
  work=$cache/work
  if [ -f "$prefix/complete" ]; then
    echo "$label libraries: up to date in $prefix" >&2
    echo "$prefix"
    exit 0
  fi
  rm -rf "${work:?}" "${prefix:?}"
  fetch_sources "$work"
}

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

# Unpacks the SDL2 and libopenmpt source packages into WORK/src through a private apt state whose
# deb-src lines name the archives this machine already uses, so the machine's own apt setup is
# untouched; sets sdl_source and openmpt_source to their trees.
fetch_sources() {
  local work=$1 apt_dir=$1/apt
  mkdir -p "$work/src" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  deb_src_lines > "$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || { echo "no apt sources found on this machine" >&2; return 1; }
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
  )
  apt-get "${apt_options[@]}" -qq update
  (cd "$work/src" && apt-get "${apt_options[@]}" -qq source libsdl2 libopenmpt) > "$work/source.log" 2>&1 ||
    { cat "$work/source.log" >&2; return 1; }
  sdl_source=$(find "$work/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  openmpt_source=$(find "$work/src" -maxdepth 1 -type d -name 'libopenmpt-*' | head -n 1)
  [ -n "$sdl_source" ] && [ -n "$openmpt_source" ] ||
    { echo "apt-get source gave no SDL2 or libopenmpt tree" >&2; return 1; }
}

# Runs the shell functions build_sdl2 and build_openmpt side by side (each build has serial stretches:
# configure, the last objects, archiving; together they keep every core busy), each into its own log
# in WORK, and says when each is done.
build_both() {
  local work=$1 start=$SECONDS sdl_pid openmpt_pid failed=0
  (
    build_sdl2 > "$work/sdl2.log" 2>&1
    echo "SDL2: built in $((SECONDS - start)) s" >&2
  ) &
  sdl_pid=$!
  (
    build_openmpt > "$work/openmpt.log" 2>&1
    echo "libopenmpt: built in $((SECONDS - start)) s" >&2
  ) &
  openmpt_pid=$!
  wait "$sdl_pid" || { tail -n 40 "$work/sdl2.log" >&2; echo "SDL2: build failed (log: $work/sdl2.log)" >&2; failed=1; }
  wait "$openmpt_pid" ||
    { tail -n 40 "$work/openmpt.log" >&2; echo "libopenmpt: build failed (log: $work/openmpt.log)" >&2; failed=1; }
  return "$failed"
}
