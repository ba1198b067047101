#!/usr/bin/env bash
# Checks the game's floors for calls, which the include check cannot see: every symbol an object file of the
# game's libraries leaves undefined and an object of a higher floor (scripts/game-floors.sh) defines is a call up.
# Prints each as "object: symbol (floor -> floor)" and exits 1 when there is any; 2 when the build holds no
# object of the game.
# Usage: check-floor-calls.sh <build dir>
set -uo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$script_dir/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=game-floors.sh
. "$script_dir/game-floors.sh"

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
cd "$1" || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each object of a game folder as "object<TAB>floor<TAB>floor name": <dir>/CMakeFiles/<target>.dir/<path>.o is
# built from <dir>/<path>, whichever folder of the game declares the library. An object whose source has left the
# tree is stale and not looked at.
while IFS= read -r object; do
  [[ $object =~ ^(.*)CMakeFiles/[^/]+\.dir/(.*)\.o$ ]] || continue
  source=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
  [ -f "$tree/$source" ] || continue
  floor_of "$source"
  [ "$floor" -ge 0 ] && printf '%s\t%s\t%s\n' "$object" "$floor" "$floor_name"
done < <(find sources -path '*/CMakeFiles/*.dir/*' -name '*.o' 2>/dev/null | sort) > "$work/floors"

if [ ! -s "$work/floors" ]; then
  echo "Floor-call check: no object of the game's libraries under $1/sources." >&2
  exit 2
fi

cut -f1 "$work/floors" | xargs nm -A -g --defined-only > "$work/defined" || exit 2
cut -f1 "$work/floors" | xargs nm -A -u > "$work/undefined" || exit 2

# Strong definitions only: an inline function or a template instance (weak) belongs to every object using it.
awk -F'\t' '
  FILENAME == ARGV[1] { floor[$1] = $2; name[$1] = $3; next }
  FILENAME == ARGV[2] {
    object = substr($0, 1, index($0, ":") - 1); n = split(substr($0, length(object) + 2), f, " ")
    if (f[n - 1] ~ /^[TDBRGS]$/) definer[f[n]] = object
    next
  }
  {
    object = substr($0, 1, index($0, ":") - 1); n = split(substr($0, length(object) + 2), f, " ")
    symbol = f[n]
    if (!(symbol in definer)) next
    up = definer[symbol]
    if (floor[up] > floor[object]) printf "%s: %s (%s -> %s)\n", object, symbol, name[object], name[up]
  }
' "$work/floors" "$work/defined" "$work/undefined" | sort -u | c++filt > "$work/calls"

cat "$work/calls"
count=$(wc -l < "$work/calls")
if [ "$count" -gt 0 ]; then
  printf 'Floor-call check: %d call(s) up a floor.\n' "$count"
  exit 1
fi
echo "Floor-call check: clean."
