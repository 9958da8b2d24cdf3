#!/usr/bin/env bash
# Builds the game (release) and starts it; options are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zorblemunk
exec build/release/zorblemunk "$@"
