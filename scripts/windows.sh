#!/usr/bin/env bash
# The Windows build, made on Debian: the libraries the game links, cross-compiled with MinGW-w64
# from Debian's own source packages and cached by their versions, then the game (preset windows).
#   scripts/windows.sh             the libraries (when not cached yet) and the build
#   scripts/windows.sh --libs      the libraries alone
#   scripts/windows.sh --test      the build, its unit tests under Wine, and the packages (which
#                                  tests/windows/wine_test.sh then tries)
#   scripts/windows.sh --package   the build, then the portable zip and the installer
# ZM_WINDOWS_CACHE (default /var/cache/zorblemunk/windows, or ~/.cache/zorblemunk/windows where
# that cannot be written) keeps the sources, each library built, and libs/, where the build looks.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-build}
case "$what" in
  build | --build) what=build ;;
  --libs | --test | --package) what=${what#--} ;;
  *) echo "usage: scripts/windows.sh [--libs | --build | --test | --package]" >&2; exit 2 ;;
esac
scripts/setup.sh --windows

cache=${ZM_WINDOWS_CACHE:-/var/cache/zorblemunk/windows}
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/zorblemunk/windows
  mkdir -p "$cache"
fi
jobs=$(nproc)
host=x86_64-w64-mingw32
toolchain=$PWD/cmake/windows_toolchain.cmake
# A library is built again when its source's version or the way it is built here changes.
recipe=1

# apt-get source needs deb-src lists; private ones, made from the machine's own sources, leave its
# apt set-up as it is. Where the mirror lacks a source package's files for the machine's release
# (it keeps only the newer release's of some), the next release's (Debian 13) are taken.
sources=$cache/apt
apt_in() { apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$sources/$1" \
  -o "Dir::State::Lists=$sources/$1/lists" "${@:2}"; }
fetch_lists() {
  mkdir -p "$sources/own/lists/partial" "$sources/next/lists/partial"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$sources/own/src.sources"
  sed -n '0,/^$/p' "$sources/own/src.sources" |
    sed 's/^Suites:.*/Suites: trixie/' >"$sources/next/src.sources"
  apt_in own update -qq
  apt_in next update -qq
}

# Downloads the newest whole source package and prints its version.
source_version() {
  local pkg=$1 lists
  for lists in own next; do
    local dsc
    dsc=$(apt_in "$lists" source --print-uris -qq "$pkg" 2>/dev/null | awk '{print $2}' | grep '\.dsc$' || true)
    [ -n "$dsc" ] || continue
    if (cd "$sources" && apt_in "$lists" source --download-only -qq "$pkg" >/dev/null 2>&1); then
      dsc=${dsc%.dsc}
      echo "${dsc#*_}"
      return 0
    fi
  done
  echo "scripts/windows.sh: no whole source package of $pkg on the mirror" >&2
  return 1
}

# Unpacks the source package's upstream tarball (Debian's patches are for Debian's own build).
unpack() {
  local pkg=$1 version=$2 dir=$3
  local upstream=${version%-*}
  upstream=${upstream#*:}
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xf "$(ls "$sources/${pkg}_${upstream}".orig.tar.*)" -C "$dir" --strip-components=1
}

cross_env=(CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
           "CFLAGS=-O2" "CPPFLAGS=")

build_libsdl2() {
  local src=$1 prefix=$2
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZM_WINDOWS_LIBS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_STATIC_PIC=OFF >/dev/null
  cmake --build "$src/build" -j "$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
}

build_libpng1.6() {
  local src=$1 prefix=$2
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZM_WINDOWS_LIBS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include >/dev/null
  cmake --build "$src/build" -j "$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
}

# ENet and libsodium build with their own configure scripts.
build_autotools() {
  local src=$1 prefix=$2
  shift 2
  (cd "$src" && { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
    env "${cross_env[@]}" ./configure -q --host=$host --prefix="$prefix" --enable-static --disable-shared "$@" \
      >/dev/null && make -s -j "$jobs" >/dev/null 2>&1 && make -s install >/dev/null)
}
build_enet() { build_autotools "$@"; }
build_libsodium() { build_autotools "$@" --disable-pie; }

fetch_lists
mkdir -p "$cache/built"
prefixes=()
for pkg in libsdl2 libpng1.6 enet libsodium; do
  version=$(source_version "$pkg")
  prefix=$cache/built/${pkg}_${version}_r$recipe
  if [ ! -e "$prefix/.built" ]; then
    echo "Building $pkg $version for Windows"
    rm -rf "$prefix"
    unpack "$pkg" "$version" "$cache/work/$pkg"
    "build_$pkg" "$cache/work/$pkg" "$prefix"
    # Each library's licence goes into the packages.
    mkdir -p "$prefix/share/licenses"
    for f in LICENSE.txt LICENSE COPYING; do
      [ -f "$cache/work/$pkg/$f" ] && cp "$cache/work/$pkg/$f" "$prefix/share/licenses/$pkg.txt" && break
    done
    echo "$pkg $version" >"$prefix/.built"
    rm -rf "$cache/work/$pkg"
  fi
  prefixes+=("$prefix")
done

# libs/: every library's files in one tree (hard links), made again when one of them changed.
wanted=$(printf '%s\n' "${prefixes[@]}")
if [ ! -f "$cache/libs/.from" ] || [ "$(cat "$cache/libs/.from")" != "$wanted" ]; then
  rm -rf "$cache/libs.new"
  mkdir -p "$cache/libs.new"
  for p in "${prefixes[@]}"; do cp -al "$p/." "$cache/libs.new/"; done
  rm -f "$cache/libs.new/.built"
  echo "$wanted" >"$cache/libs.new/.from"
  rm -rf "$cache/libs"
  mv "$cache/libs.new" "$cache/libs"
fi
[ "$what" = libs ] && { echo "The Windows libraries are in $cache/libs"; exit 0; }

export ZM_WINDOWS_LIBS=$cache/libs
# The build runs its own programs under Wine (the font's converter, the icon's painter, the tests'
# lists): their prefix is made first, once, rather than by several of them at the same time.
cmake/wine_run.sh wineboot --init >/dev/null 2>&1 || true
# The unit tests are built for --test alone: they are half the build.
tests=OFF
[ "$what" = test ] && tests=ON
cmake --preset windows -DZM_TESTS=$tests >/dev/null
cmake --build --preset windows
case "$what" in
  test)
    ctest --preset windows --parallel "$((2 * jobs))"
    cmake --build --preset windows --target zm_windows_packages ;;
  package) cmake --build --preset windows --target zm_windows_packages ;;
esac
