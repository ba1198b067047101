#!/bin/bash
# Compile time of COUNT generated script exports in one translation unit (the exported operations are
# in another), with the flags of the test build (debug, sanitizers) and of the release build:
# time-lua-exports.sh [COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/gen-lua-exports.py" "$count" "$work/exports.cpp" "$work/operations.cpp"
common=(-std=c++20 -I"$root" $(pkg-config --cflags lua5.1-c++) -Wall -Wextra -Wno-unused-parameter -c "$work/exports.cpp")
for flags in "-g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer" "-O3 -DNDEBUG"; do
    # shellcheck disable=SC2086
    /usr/bin/time -o "$work/time" -f '%e %U' c++ $flags "${common[@]}" -o "$work/exports.o"
    read -r wall user < "$work/time"
    printf '%d exports, %-55s %6.1f s wall, %6.1f s cpu, object %s KiB\n' "$count" "$flags:" "$wall" "$user" \
        "$(( $(stat -c %s "$work/exports.o") / 1024 ))"
done
