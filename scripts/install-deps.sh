#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev lua-bit32-dev
  libprotobuf-dev protobuf-compiler
  libcurl4-openssl-dev libssl-dev openssl libstrophe-dev
  libfreetype-dev libpng-dev libwebp-dev libzip-dev liblzo2-dev libglm-dev zlib1g-dev libbz2-dev
  libopenal-dev libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libsdl2-dev
  libcpp-httplib-dev prosody sox fonts-dejavu-core
  libfontconfig-dev fonts-droid-fallback xvfb xauth xdotool libx11-dev
  libplist-dev mold
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
