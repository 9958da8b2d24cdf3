#!/usr/bin/env bash
# The Windows programs under Wine against the Linux ones: tests/windows/wine_test.sh WINDOWS_BUILD
# LINUX_BUILD. Headless scripts give the same files byte for byte, the same messages and the same
# statuses; names with spaces and letters beyond ASCII reach the program and the window's program
# whole; games saving into one table at the same time lose no name; the window starts under Xvfb
# and takes typed keys. Skipped, saying why, where Wine cannot start a program.
set -uo pipefail
windows=$(readlink -f "$1")
linux=$(readlink -f "$2")
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zm-wine-test-XXXXXX")
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Wine makes its prefix at its first start, with messages of its own; made here, out of the way.
if ! command -v wine >/dev/null; then
  echo "wine tests: skipped: Wine is not installed (scripts/setup.sh --windows installs it)"
  exit 0
fi
if ! version=$(wine "$windows/zorblemunk.exe" --version 2>"$work/wine-start.txt"); then
  echo "wine tests: skipped: Wine cannot start a program here: $(tail -1 "$work/wine-start.txt")"
  exit 0
fi
wineserver -p >/dev/null 2>&1  # one Wine server for every run below, not one each
[ "$version" = "$("$linux/zorblemunk" --version)" ] && pass "--version" || fail "--version says '$version'"

# Runs a program on a script in a fresh folder: its files, its output, the program's own lines of
# its error output (Wine may add lines of its own there), and its status.
run_script() {
  local script=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  cp "$script" "$dir/in.script"
  (cd "$dir" && "$@" --headless --script in.script --speaker-log speaker.log >stdout.txt 2>stderr.all
   echo $? >status.txt)
  grep '^zorblemunk' "$dir/stderr.all" >"$dir/stderr.txt"
  rm -f "$dir/stderr.all" "$dir/in.script"
}

# The headless runs: state, text screens, shots, speaker logs, tables, messages and statuses.
scripts=("$src"/tests/web/scripts/*.script "$src/docs/screenshots/screenshots.script" "$src"/tests/fixtures/windows/*.script)
for script in "${scripts[@]}"; do
  name=$(basename "$script" .script)
  run_script "$script" "$work/linux/$name" "$linux/zorblemunk"
  run_script "$script" "$work/windows/$name" wine "$windows/zorblemunk.exe"
  if diff -r "$work/linux/$name" "$work/windows/$name" >"$work/$name.diff"; then
    pass "$name: $(ls "$work/linux/$name" | wc -l) files and the status ($(cat "$work/linux/$name/status.txt")) as on Linux"
  else
    fail "$name differs from Linux:"
    head -20 "$work/$name.diff"
  fi
done

# A folder and a script named with spaces and letters beyond ASCII: the program has the names
# whole (its arguments come in UTF-16 and go on in UTF-8), and writes its files under them.
odd="$work/Zoë Ångström's games"
mkdir -p "$odd"
cp "$src/tests/web/scripts/title_and_play.script" "$odd/première partie.script"
(cd "$odd" && wine "$windows/zorblemunk.exe" --headless --script "$odd/première partie.script" \
  --speaker-log "son ☺.log" >/dev/null 2>&1)
status=$?
if [ "$status" = "$(cat "$work/linux/title_and_play/status.txt")" ] && cmp -s "$odd/son ☺.log" \
    "$work/linux/title_and_play/speaker.log" && cmp -s "$odd/play.png" "$work/linux/title_and_play/play.png"; then
  pass "a script and a log named beyond ASCII, in a folder with spaces"
else
  fail "the names beyond ASCII: status $status, files: $(ls "$odd" | tr '\n' ' ')"
fi

# The hand-over to the window's program: the same arguments reach it whole (it names the replay
# it cannot read) and its status comes back.
missing="$work/no such folder/ein \"Spiel\" für zwei.rec"
wine "$windows/zorblemunk.exe" --replay "$missing" >/dev/null 2>"$work/handover.txt"
status=$?
"$linux/zorblemunk-window" --replay "$missing" >/dev/null 2>"$work/handover-linux.txt"
expected=$?
if [ "$status" = "$expected" ] && grep -qF "ein \"Spiel\" für zwei.rec" "$work/handover.txt"; then
  pass "the window's program has every argument whole and its status ($status) comes back"
else
  fail "the hand-over: status $status (Linux $expected): $(grep '^zorblemunk' "$work/handover.txt")"
fi

# Games saving into one table at the same time: five games at once, each saving two names, in
# rounds; every name is in the table, in the order of the scores, and nothing is left beside it.
table_dir="$work/shared-table"
for round in 1 2 3 4; do
  rm -rf "$table_dir"
  mkdir -p "$table_dir"
  pids=()
  for g in 1 2 3 4 5; do
    printf '0 keys m\n10 keys <space>\n900000 keys R%sa<enter>R%sb<enter>\n900001 keys q\n' "$g" "$g" \
      >"$table_dir/game$g.script"
    (cd "$table_dir" && wine "$windows/zorblemunk.exe" --headless --script "game$g.script" >/dev/null 2>&1
     echo $? >"status$g.txt") &
    pids+=($!)
  done
  wait "${pids[@]}"
  statuses=$(cat "$table_dir"/status*.txt | sort -u | tr '\n' ' ')
  names=$(python3 - "$table_dir/Zorblem.His" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
records = [data[i:i + 15] for i in range(0, len(data), 15)]
scores = [struct.unpack("<i", r[11:15])[0] for r in records]
assert len(data) % 15 == 0 and scores == sorted(scores, reverse=True), "not a table in order"
print(" ".join(sorted(r[1:1 + r[0]].decode().strip() for r in records)))
PY
  )
  others=$(cd "$table_dir" && ls | grep -v -E '^(Zorblem\.His|game[0-9]\.script|status[0-9]\.txt)$' | tr '\n' ' ')
  if [ "$statuses" = "0 " ] && [ "$names" = "R1a R1b R2a R2b R3a R3b R4a R4b R5a R5b" ] && [ -z "$others" ]; then
    pass "round $round: five games saving at once, ten names kept"
  else
    fail "round $round: statuses '$statuses', names '$names', beside the table '$others'"
  fi
done

# The packages, where they are built (scripts/windows.sh --test builds them): the zip within its
# 8 MiB; the installer, silent (/S), for this user alone: the programs, the Start-menu entry and
# the uninstall key; the installed program runs; the uninstaller removes all three and leaves the
# player's table, unless /REMOVEDATA asks for it too.
zip=$(ls "$windows"/zorblemunk-*-windows-x64.zip 2>/dev/null | head -1)
setup=$(ls "$windows"/zorblemunk-*-windows-x64-setup.exe 2>/dev/null | head -1)
if [ -z "$zip" ] || [ -z "$setup" ]; then
  echo "skipped: the packages: not built (cmake --build --preset windows --target zm_windows_packages)"
else
  bytes=$(stat -c %s "$zip")
  if [ "$bytes" -le $((8 * 1024 * 1024)) ] && unzip -l "$zip" | grep -q "/zorblemunk-window.exe$" &&
      unzip -l "$zip" | grep -q "/licenses/SDL2.txt$"; then
    pass "the zip: $bytes bytes, the programs and the licences in it"
  else
    fail "the zip: $bytes bytes: $(unzip -l "$zip" | tail -1)"
  fi
  user_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
  programs="$user_dir/AppData/Local/Programs/zorblemunk"
  shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZORBLEMUNK.lnk"
  table="$user_dir/AppData/Roaming/zorblemunk/Zorblem.His"
  key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\zorblemunk'
  installed() {
    [ -f "$programs/zorblemunk.exe" ] && [ -f "$programs/zorblemunk-window.exe" ] && [ -f "$shortcut" ] &&
      grep -q "^\[$key\]" "$WINEPREFIX/user.reg"
  }
  gone() { [ ! -e "$programs" ] && [ ! -e "$shortcut" ] && ! grep -q "^\[$key\]" "$WINEPREFIX/user.reg"; }
  for removal in "/S" "/S /REMOVEDATA"; do
    wine "$setup" /S >/dev/null 2>&1
    wineserver -w
    if installed && [ "$(wine "$programs/zorblemunk.exe" --version 2>/dev/null)" = "$version" ]; then
      pass "installed with /S: the programs, the Start-menu entry, the uninstall key; it runs"
    else
      fail "installed with /S: $(ls "$programs" 2>&1 | tr '\n' ' ')"
    fi
    mkdir -p "$(dirname "$table")" && printf 'a table' >"$table"
    wine "$programs/uninstall.exe" $removal >/dev/null 2>&1
    wineserver -w  # the uninstaller runs on from a copy of itself
    if [ "$removal" = "/S" ] && gone && [ -f "$table" ]; then
      pass "uninstalled with /S: the programs, the entry and the key gone, the table kept"
    elif [ "$removal" != "/S" ] && gone && [ ! -e "$table" ]; then
      pass "uninstalled with $removal: the table gone too"
    else
      fail "uninstalled with $removal: $(ls "$programs" "$table" 2>&1 | tr '\n' ' ')"
    fi
  done
fi

# The window: started through the console program as from a command line, under Xvfb, it shows
# and takes typed keys (the key log says when the game has each), and quits on q with status 0.
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: the window under Wine: no xvfb-run or xdotool (scripts/setup.sh --windows installs them)"
else
  cat >"$work/window.sh" <<'WINDOW'
#!/usr/bin/env bash
# In the virtual X server: waits for each step with a deadline that only catches a hang.
set -u
dir=$1
keys=$dir/keys.txt
patience=180
until_true() { local end=$((SECONDS + patience)); until eval "$1"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done; }
(cd "$1" && SDL_AUDIODRIVER=dummy ZORBLEMUNK_TRACE_KEYS=$keys wine "$2/zorblemunk.exe" --scores "$1/window.His" \
  >/dev/null 2>&1; echo $? >"$1/window-status.txt") &
until_true '[ -n "$(xdotool search --name "^ZORBLEMUNK$" 2>/dev/null)" ]' || { echo "no window"; exit 1; }
window=$(xdotool search --name "^ZORBLEMUNK$" | head -1)
xdotool windowfocus "$window" 2>/dev/null
# m: mono play from the title page, once the game is reading keys; then q at the start prompt.
until_true '[ -f "$keys" ]' || { echo "no key log"; exit 1; }
until_true 'xdotool type --window "$window" m 2>/dev/null; sleep 0.5; grep -q " 109$" "$keys"' || { echo "m not taken"; exit 1; }
until_true 'xdotool type --window "$window" q 2>/dev/null; sleep 0.5; [ -f "$dir/window-status.txt" ]' || { echo "q not taken"; exit 1; }
wait
exit "$(cat "$dir/window-status.txt")"
WINDOW
  chmod +x "$work/window.sh"
  mkdir -p "$work/window"
  # Wine's desktop, started with the runs above, has no X server: a new one starts in Xvfb.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if xvfb-run -a "$work/window.sh" "$work/window" "$windows" >"$work/window.txt" 2>&1; then
    pass "the window under Xvfb: shown, m and q typed and taken, status 0"
  else
    fail "the window under Xvfb: $(tail -2 "$work/window.txt")"
  fi
fi

echo "wine tests: $failures failed"
[ "$failures" -eq 0 ]
