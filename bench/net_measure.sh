#!/usr/bin/env bash
# Online play over delayed links: the latency of a guest's key to the host's keyboard buffer, of
# a host's frame to the guest's screens, and the bytes a tick of play sends.
#
#   sudo bench/net_measure.sh [LINK ...]     LINK: loopback, or DELAY_MS or DELAY_MS+JITTER_MS
#                                            (default: loopback 50 100 100+20)
#
# Each delayed link joins two network namespaces of this script's own (the host at 10.77.0.1,
# the guest at 10.77.0.2) through a VDE switch and wirefilter, which delay both directions
# (this kernel has no netem). The host plays in its window in a private Xvfb, typed into with
# xdotool; the guest follows it headless and steers player 2 every 300 ms of game time. Both
# write ZORBLEMUNK_TRACE_NET logs, read here by python3. Needs root, Xvfb, xdotool, iproute2, ping,
# vde-switch and vde-wirefilter. MEASURE_KEEP=1 keeps the logs.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${ZM_BINARY:-$PWD/build/release/zorblemunk}
[ -x "$binary" ] || { echo "build the release preset first ($binary)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for the network namespaces"; exit 2; }
for tool in Xvfb xdotool ip ping vde_switch wirefilter python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 2; }
done
links=("$@")
[ ${#links[@]} -gt 0 ] || links=(loopback 50 100 100+20)

work=$(mktemp -d /tmp/zm-net-measure-XXXXXX)
x_pid=""
cleanup() {
  pkill -f "wirefilter -v $work/" 2>/dev/null || true
  [ -f "$work/switch.pid" ] && kill "$(cat "$work/switch.pid")" 2>/dev/null || true
  for ns in zmh zmg zml; do ip netns del "$ns" 2>/dev/null || true; done
  [ -n "$x_pid" ] && kill "$x_pid" 2>/dev/null || true
  [ "${MEASURE_KEEP:-0}" = 1 ] && echo "logs kept in $work" || rm -rf "$work"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 10 number <&3
export DISPLAY=":$number"

make_link() {  # $1: DELAY_MS[+JITTER_MS]
  for ns in zmh zmg zml; do ip netns del "$ns" 2>/dev/null || true; ip netns add "$ns"; done
  ip link add vh type veth peer name vhl
  ip link add vg type veth peer name vgl
  ip link set vh netns zmh; ip link set vhl netns zml
  ip link set vg netns zmg; ip link set vgl netns zml
  ip -n zml tuntap add tapA mode tap
  ip -n zml tuntap add tapB mode tap
  ip -n zml link add brA type bridge
  ip -n zml link add brB type bridge
  for dev in vhl tapA; do ip -n zml link set "$dev" master brA; done
  for dev in vgl tapB; do ip -n zml link set "$dev" master brB; done
  for dev in lo vhl vgl tapA tapB brA brB; do ip -n zml link set "$dev" up; done
  ip -n zmh addr add 10.77.0.1/24 dev vh; ip -n zmh link set vh up; ip -n zmh link set lo up
  ip -n zmg addr add 10.77.0.2/24 dev vg; ip -n zmg link set vg up; ip -n zmg link set lo up
  rm -rf "$work/sw"
  ip netns exec zml vde_switch --daemon --hub --tap tapA --sock "$work/sw" --pidfile "$work/switch.pid" \
    </dev/null >"$work/switch.log" 2>&1
  ip netns exec zml setsid -f sh -c "sleep infinity | wirefilter -v $work/sw:tap://tapB -d $1" \
    </dev/null >"$work/wirefilter.log" 2>&1
  sleep 1
}

drop_link() {
  pkill -f "wirefilter -v $work/" 2>/dev/null || true
  [ -f "$work/switch.pid" ] && kill "$(cat "$work/switch.pid")" 2>/dev/null || true
  rm -f "$work/switch.pid"
  for ns in zmh zmg zml; do ip netns del "$ns" 2>/dev/null || true; done
}

# The guest steers player 2 round and round, 300 ms of game time apart, then leaves.
guest_script() {
  local t=3300 keys=(6 8 4 2)
  for i in $(seq 0 39); do echo "$((t + 300 * i)) keys ${keys[$((i % 4))]}"; done
  echo "15500 quit"
}

run_one() {  # $1: link name; sets the host and guest namespaces' commands
  local link=$1 dir="$work/$1" host_ns=() guest_ns=() address=127.0.0.1 rtt="-"
  mkdir -p "$dir/host" "$dir/guest"
  if [ "$link" != loopback ]; then
    make_link "$link"
    host_ns=(ip netns exec zmh)
    guest_ns=(ip netns exec zmg)
    address=10.77.0.1
    rtt=$(ip netns exec zmg ping -q -c 20 -i 0.2 "$address" | sed -n 's|.*= [0-9.]*/\([0-9.]*\)/.*|\1|p')
  fi
  guest_script >"$dir/guest/guest.txt"
  (cd "$dir/host" && "${host_ns[@]}" env DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
     ZORBLEMUNK_TRACE_NET="$dir/host.trace" "$binary" --host 29711 >host.log 2>&1) &
  local host_pid=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^ZORBLEMUNK' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  (cd "$dir/guest" && timeout 120 "${guest_ns[@]}" env ZORBLEMUNK_TRACE_NET="$dir/guest.trace" "$binary" \
     --join "$address" --headless --script guest.txt >guest.log 2>&1) &
  local guest_pid=$!
  for _ in $(seq 100); do grep -q joined "$dir/host/host.log" 2>/dev/null && break; sleep 0.1; done
  xdotool windowfocus --sync "$window" type --delay 80 'c '
  wait "$guest_pid" || true
  xdotool windowfocus --sync "$window" type q
  wait "$host_pid" || true
  [ "$link" != loopback ] && drop_link
  python3 - "$link" "$rtt" "$dir/host.trace" "$dir/guest.trace" <<'PY'
import statistics, sys
link, rtt, host, guest = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
def read(path):
    return [line.split() for line in open(path)]
h, g = read(host), read(guest)
sent = [int(l[0]) for l in g if l[1] == "keys-sent"]
typed = [int(l[0]) for l in h if l[1] == "keys-typed" and int(l[2]) > 0]
keys = [(t - s) / 1e6 for s, t in zip(sent, typed)]
out = {}
for l in h:
    if l[1] == "update-out":
        out.setdefault(int(l[2]), []).append((int(l[0]), int(l[3])))
applied = {}
for l in g:
    if l[1] == "update-applied":
        applied.setdefault(int(l[2]), []).append(int(l[0]))
frames = []
for ms, outs in out.items():
    for (t, _), a in zip(outs, applied.get(ms, [])):
        frames.append((a - t) / 1e6)
play = [(ms, n) for ms, outs in out.items() if ms >= 3000 for _, n in outs]
wire = [(int(l[0]), int(l[2])) for l in h if l[1] == "wire"]
play_start = min(t for ms, outs in out.items() if ms >= 3000 for t, _ in outs)
play_end = max(t for ms, outs in out.items() for t, _ in outs)
def wire_at(t):
    before = [w for s, w in wire if s <= t]
    return before[-1] if before else 0
ticks = (max(ms for ms, _ in play) - 3000) / 54
per_tick = (wire_at(play_end) - wire_at(play_start)) / ticks
def q(v, p): return sorted(v)[min(len(v) - 1, int(p * len(v)))]
print(f"{link:>9}  rtt {rtt:>6} ms  key->buffer median {statistics.median(keys):7.2f} max {max(keys):7.2f} ms ({len(keys)} keys)"
      f"  frame->guest median {statistics.median(frames):7.2f} p99 {q(frames, .99):7.2f} ms"
      f"  play: {per_tick:6.0f} B/tick on the wire, largest in play {max(n for _, n in play)} B;"
      f" largest of all {max(n for outs in out.values() for _, n in outs)} B (before compression)")
PY
}

for link in "${links[@]}"; do run_one "$link"; done
