#!/usr/bin/env bash
# The game in a web browser: builds the WebAssembly version into build/web/ with Debian's
# Emscripten (installed when missing) and serves that folder on http://127.0.0.1:8000/ with a
# plain static server. The folder works from any static web server; it fetches nothing else.
#   scripts/web.sh            build, then serve until Ctrl+C
#   scripts/web.sh --build    build only
#   PORT=8080 scripts/web.sh  serve on another port
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | --build) ;;
  *) echo "usage: scripts/web.sh [--build]" >&2; exit 2 ;;
esac
scripts/setup.sh --web
# Debian's emcc runs its JavaScript tools with Debian's Node modules, which another node first
# on the PATH would not find.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --preset web >/dev/null
cmake --build --preset web
[ "${1:-}" = "--build" ] && exit 0
port="${PORT:-8000}"
echo "Open http://127.0.0.1:$port/ to play (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
