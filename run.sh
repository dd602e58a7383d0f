#!/usr/bin/env bash
# Installs what is missing, builds polyquill and converts the example scene.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DPOLYQUILL_TESTS=OFF >/dev/null
cmake --build build --target polyquill
mkdir -p build/examples
build/app/polyquill examples/room.ase build/examples/room.t3d
echo "Converted examples/room.ase to $(pwd)/build/examples/room.t3d"
