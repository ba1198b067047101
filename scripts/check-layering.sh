#!/usr/bin/env bash
# Checks the include form and the layering of the tree. Prints each violation as
# "file:line: rule: include" and exits 1 when there is any.
#   - every project include names its path from the top of the tree, and that path exists
#     (generated schema headers: their .proto beside it);
#   - the engine includes nothing of the game, the shell or the stand-ins (the Metal back-end reaches the
#     platform through frameworks/ only);
#   - the core includes nothing of app/, common/, network/, lua/ or graphics/;
#   - nothing of the engine below app/ includes app/ (they read the lifecycle through core/app_lifecycle.h);
#   - tools/ stands below graphics: it includes nothing of graphics/ or app/;
#   - the script host (lua/: the binder, its sandbox and the engine's exports) stands on common/: it includes nothing
#     of graphics/, game/, media/, ui/ or app/;
#   - the request layer (network/) stands below common/: it includes nothing of common/ (what it reads of the
#     account, the language and the configuration reaches it through network/network_host.h);
#   - the stand-ins in frameworks/ include nothing of the engine (they log and read time through their own host);
#   - a graphics back-end never includes the other one;
#   - the Metal back-end reaches the platform only through frameworks/ (no system header beyond the
#     C and C++ standard libraries);
#   - the game's floors (scripts/game-floors.sh): a game folder includes nothing of a floor above its own; inside
#     the model, protocol and profile include nothing of logic, and the purchases (the store's vocabulary) nothing of
#     logic;
#   - a .cpp lies beside its own header: one that includes a header of its own name from another folder has one
#     of that name beside it.
# Usage: check-layering.sh [root]   (default: the repository this script lives in)
set -uo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
root=${1:-"$(cd "$script_dir/.." && pwd)"}
# shellcheck source-path=SCRIPTDIR source=game-floors.sh
. "$script_dir/game-floors.sh"
cd "$root" || exit 2

source_dirs=(ZEVEngine sources frameworks tests tools bench fuzz)
engine=ZEVEngine/native
es_backend=$engine/graphics/render/ES
mt_backend=$engine/graphics/render/MT
game_protocol=sources/gameAPI/protocol
game_profile=sources/gameAPI/profile
game_model=sources/gameAPI

failures=0
fail() {  # file line rule include
  printf '%s:%s: %s: %s\n' "$1" "$2" "$3" "$4"
  failures=$((failures + 1))
}

# Quoted includes as "file<TAB>line<TAB>path".
quoted_includes() {
  local dirs=()
  for d in "${source_dirs[@]}"; do [ -d "$d" ] && dirs+=("$d"); done
  grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" 2>/dev/null |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1\t\2\t\3/'
}

is_standard_header() {
  case "$1" in
    # C++ standard library headers have no extension; C headers are the ISO ones.
    */*) return 1 ;;
    assert.h|ctype.h|errno.h|float.h|inttypes.h|limits.h|locale.h|math.h|setjmp.h|signal.h|stdarg.h|\
    stddef.h|stdint.h|stdio.h|stdlib.h|string.h|time.h|wchar.h|wctype.h|uchar.h) return 0 ;;
    *.*) return 1 ;;
    *) return 0 ;;
  esac
}

while IFS=$'\t' read -r file line inc; do
  case "$inc" in
    ZEVEngine/native/*|ZEVEngine/ios/*|sources/*|frameworks/*|tests/*|tools/*|bench/*|fuzz/*) ;;
    *) fail "$file" "$line" "include does not name its path from the top of the tree" "$inc"; continue ;;
  esac
  if [ ! -f "$inc" ]; then
    case "$inc" in
      *.pb.h) [ -f "${inc%.pb.h}.proto" ] || fail "$file" "$line" "no such file" "$inc" ;;
      *) fail "$file" "$line" "no such file" "$inc" ;;
    esac
  fi
  case "$file" in
    $mt_backend/*)
      case "$inc" in
        sources/*|ZEVEngine/ios/*|tests/*|tools/*)
          fail "$file" "$line" "the engine includes the game, the shell, the stand-ins or the tests" "$inc" ;;
      esac ;;
    $engine/*)
      case "$inc" in
        sources/*|ZEVEngine/ios/*|frameworks/*|tests/*|tools/*)
          fail "$file" "$line" "the engine includes the game, the shell, the stand-ins or the tests" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $engine/core/*)
      case "$inc" in
        $engine/app/*|$engine/common/*|$engine/network/*|$engine/lua/*|$engine/graphics/*)
          fail "$file" "$line" "the core includes a layer above it" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $engine/app/*) ;;
    $engine/*)
      case "$inc" in
        $engine/app/*) fail "$file" "$line" "the engine below app/ includes app/" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $engine/lua/*)
      case "$inc" in
        $engine/graphics/*|$engine/game/*|$engine/media/*|$engine/ui/*|$engine/app/*)
          fail "$file" "$line" "the script host includes a layer above common/" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $engine/network/*)
      case "$inc" in
        $engine/common/*) fail "$file" "$line" "the request layer includes common/ above it" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $engine/tools/*)
      case "$inc" in
        $engine/graphics/*|$engine/app/*) fail "$file" "$line" "tools/ includes a layer above it" "$inc" ;;
      esac ;;
    frameworks/*)
      case "$inc" in
        ZEVEngine/*) fail "$file" "$line" "the stand-ins include the engine" "$inc" ;;
      esac ;;
  esac
  case "$file" in
    $es_backend/*) case "$inc" in $mt_backend/*) fail "$file" "$line" "a back-end includes the other back-end" "$inc" ;; esac ;;
    $mt_backend/*) case "$inc" in $es_backend/*) fail "$file" "$line" "a back-end includes the other back-end" "$inc" ;; esac ;;
  esac
  case "$file" in
    $game_protocol/*|$game_profile/*)
      case "$inc" in
        $game_model/logic/*)
          fail "$file" "$line" "protocol and profile include logic" "$inc" ;;
      esac ;;
  esac
  floor_of "$file"
  if [ "$floor" -ge 0 ]; then
    file_floor=$floor
    file_floor_name=$floor_name
    floor_of "$inc"
    [ "$floor" -gt "$file_floor" ] &&
      fail "$file" "$line" "the $file_floor_name floor includes the $floor_name floor above it" "$inc"
  fi
  # The purchases are the store's vocabulary: what a purchase grants lives in logic.
  case "$file" in
    $game_model/purchases/*)
      case "$inc" in
        $game_model/logic/*) fail "$file" "$line" "the purchases include logic" "$inc" ;;
      esac ;;
  esac
  # A header of the .cpp's own name from another folder, with none beside the .cpp, is its own header elsewhere.
  case "$file" in
    ZEVEngine/*.cpp|sources/*.cpp|frameworks/*.cpp|tools/*.cpp)
      own=${file##*/}
      own=${own%.cpp}
      case "$inc" in
        */"$own".h)
          [ "${inc%/*}" = "${file%/*}" ] || [ -f "${file%.cpp}.h" ] ||
            fail "$file" "$line" "a .cpp lies apart from its own header" "$inc" ;;
      esac ;;
  esac
done < <(quoted_includes)

# The Metal back-end's angle includes: the standard libraries only; the platform comes via frameworks/.
if [ -d "$mt_backend" ]; then
  while IFS=$'\t' read -r file line inc; do
    is_standard_header "$inc" || fail "$file" "$line" "the Metal back-end reaches the platform outside frameworks/" "<$inc>"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$mt_backend" 2>/dev/null |
           sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1\t\2\t\3/')
fi

if [ "$failures" -gt 0 ]; then
  printf 'Layering check: %d violation(s).\n' "$failures"
  exit 1
fi
echo "Layering check: clean."
