# The unit tests in a normal build, warnings as errors.
set -euo pipefail
cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$1"
ctest --test-dir build --output-on-failure -j "$1"
