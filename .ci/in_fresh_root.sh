#!/usr/bin/env bash
# Run by .ci/fresh_root.sh inside a bare minimal Debian 12 or 13 root, as root in /root: the
# README's commands in the order a new user would follow them. Each step says when it starts, in
# seconds from the start.
set -euo pipefail
step() { echo "== fresh root: [${SECONDS} s] $*"; }
step "git and the source ($(. /etc/os-release && echo "$PRETTY_NAME"))"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git >/dev/null
git clone -q /mnt/source zorblemunk
cd zorblemunk

step "scripts/play.sh (the play set-up alone, a plain Unix Makefiles build without tests)"
scripts/play.sh --version
for p in libgtest-dev ninja-build xvfb clang; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "fresh root: the play set-up installed $p, which only the tests need" >&2
    exit 1
  fi
done

step "scripts/test.sh (release preset)"
# The Windows build and Wine ran on the machine just before; a fresh root would build its
# libraries from their sources again each time.
ZM_TEST_PRESETS=release ZM_TEST_WINDOWS=0 scripts/test.sh

step "the package, installed and removed as the README says"
cmake --build --preset release --target package >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build/release/zorblemunk_*.deb >/dev/null
/usr/games/zorblemunk --version
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zorblemunk >/dev/null
[ ! -e /usr/games/zorblemunk ] || { echo "fresh root: the program is still there after apt-get remove" >&2; exit 1; }
# The kept downloads lose the versions that are no longer current.
apt-get autoclean -qq
step "done"
