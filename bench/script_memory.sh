#!/usr/bin/env bash
# Peak memory of a headless run on a long script: a script is read a line at a time as the run
# goes, so the peak stays the same whatever the script's length.
#
# usage: bench/script_memory.sh [BINARY] [MIB]   (default: build/release/zorblemunk, a 100 MiB script)
# Needs python3. Budget: a peak (VmHWM) under 64 MiB.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-${ZM_BINARY:-$here/../build/release/zorblemunk}}")"
mib="${2:-100}"
[ -x "$binary" ] || { echo "script_memory: no program at $binary" >&2; exit 2; }
command -v python3 >/dev/null || { echo "script_memory: python3 is missing" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$binary" "$work" "$mib" <<'PY'
import os, resource, subprocess, sys

binary, work, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
script = os.path.join(work, "long.script")
# The title page, then a long stretch of keys at the start prompt (each line an event of its
# own, most of them lost in the full type-ahead buffer), then the quit.
line = b"10 keys <left>x\n"
with open(script, "wb") as f:
    f.write(b"# a long script\n0 keys c\n")
    # In pieces: the memory of this process would count as the child's until it starts the program.
    piece = line * 4096
    for _ in range(mib * 1024 * 1024 // len(piece)):
        f.write(piece)
    f.write(b"20 keys q\n")
size = os.path.getsize(script) / (1024 * 1024)
run = subprocess.run([binary, "--headless", "--script", script], cwd=work, stderr=subprocess.PIPE)
if run.returncode != 0:
    sys.exit(f"script_memory: the run ended with status {run.returncode}: {run.stderr.decode()}")
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
verdict = "PASS" if peak < 64 else "FAIL"
print(f"peak memory of a headless run on a {size:.0f} MiB script: {peak:.1f} MiB (budget < 64 MiB) {verdict}")
sys.exit(0 if verdict == "PASS" else 1)
PY
