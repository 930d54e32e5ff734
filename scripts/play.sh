#!/usr/bin/env bash
# Sets up, builds the game folder and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cd build/game
if [ -x ./Quintalis ]; then
  exec ./Quintalis
fi
echo "The game folder is at $(pwd):"
ls
echo
exec ./QuilmarImage
