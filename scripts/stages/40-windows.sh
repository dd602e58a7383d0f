# Cross-builds Polyquill.exe for 32- and 64-bit Windows and tests it under Wine
# in a fresh prefix, with Xvfb as the display: the unit tests, the printed
# digits against Linux, the command-line mode against the Linux program, and a
# test driver that plays the user in real windows and asks for screenshots.
set -euo pipefail
jobs=$1
start=$SECONDS

export WINEPREFIX=$PWD/build/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# English captions ("Open", "Save As"), which the driver looks for.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

xvfb_pid=
watcher_pid=
# Leave no wine server, display or watcher behind, whatever fails.
stop_all() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap stop_all EXIT

# A display nobody uses.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >build/xvfb.log 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
# Wine must not start before the display takes connections.
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat build/xvfb.log >&2; exit 1; }
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb :$display did not start" >&2; exit 1; }

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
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
cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target float_digits polyquill

if ! wait "$wineboot_pid"; then
  cat build/wineboot.log >&2
  exit 1
fi
# Without a window manager Wine draws the frames itself and waits for none;
# the glyphs of their caption buttons come from Wine's Marlett, which
# Debian's wineboot leaves out of the prefix.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
if [ -e /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
echo "Wine prefix ready after $((SECONDS - start)) s"

for dir in build-win32 build-win64; do
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# The bits may differ in the last place; the printed digits must not.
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

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# The command-line mode: same exit status and same bytes as the Linux program.
compare_command_line() {
  local dir=$1 out=$1/cmdline fixtures=0 written=0
  rm -rf "$out"
  mkdir -p "$out/linux" "$out/windows"
  for ase in tests/data/ase/*.[aA][sS][eE] tests/data/obj/*.obj examples/room.ase; do
    local name
    name=$(basename "$ase")
    local linux_status=0 windows_status=0
    build/app/polyquill "$ase" "$out/linux/$name.t3d" 2>/dev/null || linux_status=$?
    wine "$dir/app/Polyquill.exe" "$(winpath "$PWD/$ase")" "$(winpath "$PWD/$out/windows/$name.t3d")" \
      2>/dev/null || windows_status=$?
    if [ "$linux_status" != "$windows_status" ]; then
      echo "$dir: $name exits with $windows_status, on Linux with $linux_status" >&2
      return 1
    fi
    if [ -e "$out/linux/$name.t3d" ] || [ -e "$out/windows/$name.t3d" ]; then
      if ! cmp "$out/linux/$name.t3d" "$out/windows/$name.t3d"; then
        echo "$dir: $name converts to other bytes than on Linux" >&2
        return 1
      fi
    fi
    [ "$linux_status" = 0 ] && written=$((written + 1))
    fixtures=$((fixtures + 1))
  done
  # A custom flag word with the Windows flag mark.
  build/app/polyquill examples/room.ase "$out/linux/flags.t3d" -327
  wine "$dir/app/Polyquill.exe" "$(winpath "$PWD/examples/room.ase")" "$(winpath "$PWD/$out/windows/flags.t3d")" /327
  cmp "$out/linux/flags.t3d" "$out/windows/flags.t3d"
  local status=0
  wine "$dir/app/Polyquill.exe" /help 2>/dev/null || status=$?
  [ "$status" = 2 ] || { echo "$dir: /help exits with $status, not 2" >&2; return 1; }
  # Both programs failing alike on every scene would prove nothing.
  [ "$written" -ge 4 ] || { echo "$dir: only $written of $fixtures scenes converted" >&2; return 1; }
  echo "$dir: the command line gives the bytes and statuses of Linux for $fixtures scenes ($written converted)"
}

# Takes the screenshots the driver asks for: <name>.req holds the geometry.
# Wine paints after the driver's checks have passed: a shot counts once two
# grabs in a row are the same, at most 10 s after the request.
watch_screenshots() {
  local shots=$1
  while true; do
    for request in "$shots"/*.req; do
      [ -e "$request" ] || continue
      local shot=${request%.req} tries=0
      import -window root -crop "$(cat "$request")" +repage "$shot.a.ppm"
      while [ $tries -lt 100 ]; do
        sleep 0.1
        import -window root -crop "$(cat "$request")" +repage "$shot.b.ppm"
        cmp -s "$shot.a.ppm" "$shot.b.ppm" && break
        mv "$shot.b.ppm" "$shot.a.ppm"
        tries=$((tries + 1))
      done
      convert "$shot.a.ppm" -strip "$shot.png"
      rm -f "$shot.a.ppm" "$shot.b.ppm" "$request"
      touch "$shot.done"
    done
    sleep 0.1
  done
}

# Plays the user in real windows; then /UNINSTALL removes what it saved.
drive_windows() {
  local dir=$1 view=$2 out=$1/e2e
  local key='HKLM\Software\Tarnwick\Polyquill'
  rm -rf "$out"
  mkdir -p "$out/screenshots"
  wine reg delete 'HKLM\Software\Tarnwick' "/reg:$view" /f >/dev/null 2>&1 || true
  # Custom flags PF_NoOcclude (its four components) and PF_TwoSided: 0x147.
  build/app/polyquill examples/room.ase "$out/expected.t3d" -327
  watch_screenshots "$out/screenshots" &
  watcher_pid=$!
  wine "$dir/tests/win32/polyquill_driver.exe" interactive "$(winpath "$PWD/$dir/app/Polyquill.exe")" \
    "$(winpath "$PWD/examples/room.ase")" "$(winpath "$PWD/tests/data/ase/README.md")" \
    "$(winpath "$PWD/$out/room.t3d")" "$(winpath "$PWD/$out/expected.t3d")" \
    327 "$(winpath "$PWD/$out/screenshots")" 2>"$out/driver.log" | tee "$out/driver.txt" | grep -v '^ok' || true
  kill "$watcher_pid"
  watcher_pid=
  if grep -q '^FAIL' "$out/driver.txt" || ! grep -q '^ok   exit status after Exit' "$out/driver.txt"; then
    echo "$dir: the driver found faults" >&2
    return 1
  fi
  wine reg query "$key" "/reg:$view" >/dev/null || { echo "$dir: no settings saved" >&2; return 1; }
  wine "$dir/tests/win32/polyquill_driver.exe" uninstall "$(winpath "$PWD/$dir/app/Polyquill.exe")" \
    2>>"$out/driver.log" | tee -a "$out/driver.txt" | grep -v '^ok' || true
  if grep -q '^FAIL' "$out/driver.txt"; then
    echo "$dir: uninstall failed" >&2
    return 1
  fi
  if wine reg query "$key" "/reg:$view" >/dev/null 2>&1; then
    echo "$dir: /UNINSTALL left $key" >&2
    return 1
  fi
  echo "$dir: $(grep -c '^ok' "$out/driver.txt") checks in real windows passed; screenshots in $out/screenshots"
}

compare_command_line build-win32
compare_command_line build-win64
drive_windows build-win32 32
drive_windows build-win64 64
echo "Windows stage took $((SECONDS - start)) s"
