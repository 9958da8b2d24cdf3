#!/usr/bin/env bash
# Proves the set-up from nothing: a minimal Debian root (debootstrap --variant=minbase) of
# Debian 12 (bookworm, the default) or Debian 13 (trixie) from this machine's own apt mirror,
# and inside it, as a new user would, the README's commands (.ci/in_fresh_root.sh: git and a
# clone of this checkout's commit, the play script, the test command with the release preset
# only to keep CI short, the package installed and removed).
# Every run starts from the bare root; only the bare root and the downloaded packages are
# kept between runs (in $ZM_FRESH_ROOT_CACHE, default /var/cache/zorblemunk, each release's
# apart), never a root with anything installed. Needs root (debootstrap, chroot, mounts).
#
#   .ci/fresh_root.sh [--release bookworm|trixie] [COMMAND ...]
#       default release: $ZM_FRESH_RELEASE, else bookworm
#       default command: bash /mnt/source/.ci/in_fresh_root.sh
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ZM_FRESH_ROOT_CACHE:-/var/cache/zorblemunk}"
release="${ZM_FRESH_RELEASE:-bookworm}"
if [ "${1:-}" = "--release" ]; then
  [ $# -ge 2 ] || { echo "fresh root: --release needs bookworm or trixie" >&2; exit 2; }
  release=$2
  shift 2
fi
case "$release" in
  bookworm | trixie) ;;
  *) echo "fresh root: no such release here: $release (bookworm or trixie)" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh root: needs root" >&2; exit 2; }

# This machine's own mirror of Debian, as its apt sources name it.
mirror_of() {  # $1: the archive's last path part (debian, debian-security)
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
    grep -oE "(https?|file)://[^ ]*/$1/?( |$)" | head -n1 | tr -d ' ' | sed 's:/*$::' || true
}
mirror="$(mirror_of debian)"
security="$(mirror_of debian-security)"
mirror="${mirror:-http://deb.debian.org/debian}"
security="${security:-http://deb.debian.org/debian-security}"

for tool in debootstrap unshare chroot; do
  command -v "$tool" >/dev/null || { echo "fresh root: $tool is missing (apt-get install debootstrap)" >&2; exit 2; }
done
[ -e "/usr/share/debootstrap/scripts/$release" ] ||
  { echo "fresh root: this debootstrap cannot make $release (Debian 12's debootstrap can)" >&2; exit 2; }

# Each release keeps its downloads apart: a root's apt-get autoclean drops every package its own
# release no longer has, which would be all of the other release's.
archives="$cache/archives"
[ "$release" = bookworm ] || archives="$cache/archives-$release"
mkdir -p "$archives/partial"
bare="$cache/$release-minbase.tar"
log="$cache/debootstrap-$release.log"
# A month-old bare root is made again, so that it stays what debootstrap gives today.
[ -z "$(find "$bare" -mtime +30 2>/dev/null)" ] || rm -f "$bare"
if [ ! -s "$bare" ]; then
  # Debian 12's debootstrap makes a Debian 13 root with its sid script (trixie is a link to
  # it), checked against Debian 12's archive keyring, which holds Debian 13's keys.
  echo "== fresh root: debootstrap --variant=minbase $release from $mirror (kept in $bare)"
  staging="$(mktemp -d "$cache/debootstrap.XXXXXX")"
  trap 'rm -rf "$staging"' EXIT
  debootstrap --variant=minbase "$release" "$staging" "$mirror" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; exit 1; }
  tar -C "$staging" -cf "$bare.part" . && mv "$bare.part" "$bare"
  rm -rf "$staging"
  trap - EXIT
fi

root="$(mktemp -d /var/tmp/zm-fresh-root.XXXXXX)"
# The mounts live in a mount namespace of their own, so they are gone when it ends, whatever
# happened inside; the root is removed only once nothing is mounted in it.
cleanup() {
  if grep -q " $root" /proc/mounts; then
    echo "fresh root: $root still has mounts, left in place" >&2
  else
    rm -rf "$root"
  fi
}
trap cleanup EXIT
tar -C "$root" -xf "$bare"
chmod 755 "$root"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Downloaded packages are kept for the next run; what is installed is not.
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/90keep-downloads"
mkdir -p "$root/mnt/source"
chown "$(chroot "$root" id -u _apt)" "$archives/partial"

[ $# -gt 0 ] || set -- bash /mnt/source/.ci/in_fresh_root.sh

echo "== fresh root: $release in $root"
unshare --mount --propagation private -- sh -s "$root" "$src" "$archives" "$@" <<'INSIDE'
set -eu
root=$1 src=$2 archives=$3
shift 3
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount --bind "$src" "$root/mnt/source"
mount -o remount,bind,ro "$root/mnt/source"
mount --bind "$archives" "$root/var/cache/apt/archives"
status=0
env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
  chroot "$root" sh -c 'cd /root && exec "$@"' sh "$@" || status=$?
umount -R "$root/var/cache/apt/archives" "$root/mnt/source" "$root/dev" "$root/sys" "$root/proc" || true
exit $status
INSIDE
