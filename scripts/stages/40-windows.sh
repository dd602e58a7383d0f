# Cross-builds for 32- and 64-bit Windows and runs the unit tests under Wine in
# a fresh prefix; then checks that both print the same digits as Linux.
set -euo pipefail
jobs=$1
start=$SECONDS

export WINEPREFIX=$PWD/build/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# Leave no wine server behind, whatever fails.
stop_wine() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
trap stop_wine EXIT

stop_wine
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One server for the whole stage rather than one per Wine process.
wineserver -p
# The prefix is made while the compilers run.
wineboot -i >build/wineboot.log 2>&1 &
wineboot_pid=$!

for dir in build-win32:i686 build-win64:x86_64; do
  cmake -S . -B "${dir%%:*}" -G Ninja --no-warn-unused-cli -DPOLYQUILL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${dir#*:}.cmake" >/dev/null
  cmake --build "${dir%%:*}" -j "$jobs"
done

if ! wait "$wineboot_pid"; then
  cat build/wineboot.log >&2
  exit 1
fi
echo "Wine prefix ready after $((SECONDS - start)) s"

for dir in build-win32 build-win64; do
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# The bits may differ in the last place; the printed digits must not.
cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target float_digits
digits() { "$@" --sweep | tr -d '\r' | cut -d' ' -f1,3,4; }
digits build/tests/cross/float_digits >build/float_digits.linux.txt
for dir in build-win32 build-win64; do
  digits wine "$dir/tests/cross/float_digits.exe" >"$dir/float_digits.txt"
  if ! diff -u build/float_digits.linux.txt "$dir/float_digits.txt" >"$dir/float_digits.diff"; then
    echo "$dir prints other digits than Linux:" >&2
    head -20 "$dir/float_digits.diff" >&2
    exit 1
  fi
done
echo "Windows builds print the same $(wc -l <build/float_digits.linux.txt) numbers as Linux"
echo "Windows stage took $((SECONDS - start)) s"
