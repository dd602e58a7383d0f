#!/usr/bin/env bash
# Installs what is missing, builds polyquill and converts the example scene.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYQUILL_TESTS=OFF >/dev/null
cmake --build build-run --target polyquill
mkdir -p build-run/examples
build-run/app/polyquill examples/room.ase build-run/examples/room.t3d
echo "Converted examples/room.ase to $(pwd)/build-run/examples/room.t3d"
echo "The program: $(pwd)/build-run/app/polyquill (run it with --help)"
