# shellcheck shell=bash disable=SC2034  # the sourcing checks read what this file sets
# The game's floors, bottom to top, for the checks that source this file. A folder uses its own floor and those
# below it, never one above; a lower floor reaches a higher one only through a table the higher one installs.
# The engine lies below all of them.
game_floors=(
  "model: sources/gameAPI sources/network sources/ads"
  "scene and session: sources/gameplay sources/tools"
  "pages: sources/pages"
  "root: sources/root"
)

# floor_of PATH: sets floor to the index of the floor PATH lies in (-1: none of the game's folders) and
# floor_name to its name.
floor_of() {
  local index row folder
  floor=-1
  floor_name=
  for index in "${!game_floors[@]}"; do
    row=${game_floors[$index]}
    for folder in ${row#*: }; do
      case "$1" in
        "$folder"/*) floor=$index; floor_name=${row%%: *}; return ;;
      esac
    done
  done
}
