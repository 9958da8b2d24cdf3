#!/usr/bin/env bash
# Installs from Debian's packages, when missing, what the project needs:
#   scripts/setup.sh           everything: building, playing, the tests, benchmarks and packaging, and
#                              the Windows build with Wine (not with ZM_TEST_WINDOWS=0)
#   scripts/setup.sh --play    only what building and playing the game need
#   scripts/setup.sh --web     only what building the browser version needs
#   scripts/setup.sh --windows only what the Windows build and its runs under Wine need
# apt-get runs as root directly, and through sudo for other users.
set -euo pipefail
# Building the game, and what it needs at run time (the -dev packages bring the libraries; ENet and
# libsodium, for online play, are found through pkg-config).
play_packages=(build-essential cmake pkg-config libsdl2-dev libcli11-dev nlohmann-json3-dev
               libtomlplusplus-dev libenet-dev libsodium-dev libpng-dev console-data)
# The presets and the tests: SDL2_image (the tests read the PNGs back), GoogleTest and Google Benchmark, the virtual X server with its window
# manager and its typing, the fuzzers' clang, git (the format check's file list), the man page
# check, the measuring scripts (online play's over delayed links: namespaces, a VDE switch and its
# wirefilter, ping; the sound server the CPU figures can send the sound to), the package's tools (dpkg-shlibdeps needs file; its checks), and the browser
# version's compiler and the browser its tests run in.
test_packages=(libsdl2-image-dev ninja-build libgtest-dev libbenchmark-dev xvfb xauth openbox xdotool x11-utils x11-xkb-utils clang
               libclang-rt-dev git groff-base python3 iproute2 iputils-ping vde-switch vde-wirefilter file lintian
               appstream desktop-file-utils emscripten chromium pulseaudio)
# Taken where the release has them: the clang-format the sources are formatted with (Debian 12's;
# the format check skips without it, as another version formats some lines otherwise).
where_there_packages=(clang-format-14)
# The browser version: Debian's Emscripten, the font, and Python for the page's static server.
web_packages=(emscripten cmake ninja-build nlohmann-json3-dev console-data python3)
# The Windows build: the MinGW-w64 cross compiler with POSIX threads, Debian's zlib for it, what
# builds the other libraries from Debian's source packages (dpkg-source unpacks them), the header
# libraries and the font from the build machine, Wine with the virtual X server to run the
# programs and their tests, NSIS for the installer and zip for the portable archive.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
                  cmake ninja-build pkg-config make autoconf automake libtool dpkg-dev xz-utils libcli11-dev
                  nlohmann-json3-dev libtomlplusplus-dev console-data build-essential libpng-dev wine wine64 xvfb
                  xauth xdotool x11-utils nsis zip unzip python3)
packages=("${play_packages[@]}")
optional=()
case "${1:-}" in
  --play) ;;
  --web) packages=("${web_packages[@]}") ;;
  --windows) packages=("${windows_packages[@]}") ;;
  "") packages+=("${test_packages[@]}") optional=("${where_there_packages[@]}")
      [ "${ZM_TEST_WINDOWS:-1}" = 0 ] || packages+=("${windows_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--play | --web | --windows]" >&2; exit 2 ;;
esac
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
update() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  updated=yes
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
wanted=()
for p in "${optional[@]}"; do
  installed "$p" || wanted+=("$p")
done
# Whether the release has a package is the package lists' to say: they are fetched first when
# something is to be installed anyway, or when there are none yet.
if [ ${#wanted[@]} -gt 0 ]; then
  if [ ${#missing[@]} -gt 0 ] || ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then update; fi
  for p in "${wanted[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 && missing+=("$p")
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
