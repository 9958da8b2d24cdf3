#!/usr/bin/env bash
# Installs from Debian's packages, when missing, what the project needs:
#   scripts/setup.sh           everything: building, playing, the tests, benchmarks and packaging
#   scripts/setup.sh --play    only what building and playing the game need
#   scripts/setup.sh --web     only what building the browser version needs
# apt-get runs as root directly, and through sudo for other users.
set -euo pipefail
# Building the game, and what it needs at run time (the -dev packages bring the libraries; ENet and
# libsodium, for online play, are found through pkg-config).
play_packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libcli11-dev nlohmann-json3-dev
               libtomlplusplus-dev libenet-dev libsodium-dev libpng-dev console-data)
# The presets and the tests: GoogleTest and Google Benchmark, the virtual X server with its window
# manager and its typing, the fuzzers' clang, the format check (in git's file list), the man page
# check, the measuring scripts (online play's over delayed links: namespaces, a VDE switch and its
# wirefilter, ping; the sound server the CPU figures can send the sound to), the package's tools (dpkg-shlibdeps needs file; its checks), and the browser
# version's compiler and the browser its tests run in.
test_packages=(ninja-build libgtest-dev libbenchmark-dev xvfb xauth openbox xdotool x11-utils x11-xkb-utils clang
               libclang-rt-14-dev clang-format git groff-base python3 iproute2 iputils-ping vde-switch vde-wirefilter file lintian
               appstream desktop-file-utils emscripten chromium pulseaudio)
# The browser version: Debian's Emscripten, the font, and Python for the page's static server.
web_packages=(emscripten cmake ninja-build nlohmann-json3-dev console-data python3)
packages=("${play_packages[@]}")
case "${1:-}" in
  --play) ;;
  --web) packages=("${web_packages[@]}") ;;
  "") packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--play | --web]" >&2; exit 2 ;;
esac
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
