#!/bin/sh
# Runs a program of the Windows build under Wine (the build's tools, its tests), in a Wine prefix
# of the user's own for these runs unless WINEPREFIX names one, with Wine's own messages off.
: "${WINEPREFIX:=${TMPDIR:-/tmp}/zorblemunk-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
