#!/usr/bin/env bash
# Installs what building and playing need, builds the game (a plain build: no tests, CMake's
# default generator, in build/play) and starts it; options are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/play --parallel "$(nproc)"
exec build/play/zorblemunk "$@"
