#!/usr/bin/env bash
# Fails when a subsystem folder includes a header from its own floor's neighbours or from a floor
# above it. The floors, ground first; a folder stands only on the floors below its own.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(
  "base"
  "gl math"
  "archive audio display"
  "music scene effects"
  "show"
)

floor_of() {
  local folder=$1 level=0
  for floor in "${floors[@]}"; do
    for member in $floor; do
      [ "$member" = "$folder" ] && { echo "$level"; return; }
    done
    level=$((level + 1))
  done
  echo -1
}

status=0
for floor in "${floors[@]}"; do
  for folder in $floor; do
    own=$(floor_of "$folder")
    while IFS=: read -r file line include; do
      target=${include#*\"}
      target=${target%%/*}
      [ "$target" = "$folder" ] && continue
      level=$(floor_of "$target")
      if [ "$level" -ge "$own" ]; then
        echo "$file:$line: $folder/ includes $target/, which is not below it" >&2
        status=1
      fi
    done < <(grep -rn --include='*.hpp' --include='*.cpp' '^#include "' "$folder" | sed 's/:\(#include\)/:\1/')
  done
done
if [ "$status" -eq 0 ]; then
  echo "layers: every subsystem includes only the floors below it"
fi
exit "$status"
