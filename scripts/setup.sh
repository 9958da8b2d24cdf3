#!/usr/bin/env bash
# Installs what building, playing and testing need, from Debian packages, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libcli11-dev
          nlohmann-json3-dev libgtest-dev libbenchmark-dev console-data xvfb xdotool x11-utils
          clang libclang-rt-14-dev clang-format groff-base python3 file xauth git libenet-dev libsodium-dev
          libpng-dev openbox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
