# Cross-builds Polyquill.exe and polyquill-cli.exe for 32- and 64-bit Windows,
# packs each pair into its ZIP archive and tests them under Wine in a fresh
# prefix, with Xvfb as the display: the unit tests, the printed digits against
# Linux, both programs from the unpacked archives against the Linux program,
# the settings' fallback to HKEY_CURRENT_USER, and a test driver that plays the
# user in real windows and asks for screenshots.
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

version=$(sed -n 's/^project(Polyquill VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for dir in build-win32:i686 build-win64:x86_64; do
  cmake -S . -B "${dir%%:*}" -G Ninja --no-warn-unused-cli -DPOLYQUILL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${dir#*:}.cmake" >/dev/null
  cmake --build "${dir%%:*}" -j "$jobs"
  cmake --build "${dir%%:*}" -j "$jobs" --target package >/dev/null
done
cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target float_digits polyquill

# The programs run from here on are those a user unpacks from the archive.
for bits in 32 64; do
  dir=build-win$bits archive=build-win$bits/polyquill-$version-win$bits.zip
  rm -rf "$dir/unpacked"
  mkdir -p "$dir/unpacked"
  (cd "$dir/unpacked" && cmake -E tar xf "../${archive#*/}")
  listing=$(cd "$dir/unpacked" && find . -type f | sort | tr '\n' ' ')
  wanted="./polyquill-$version-win$bits/LICENSE.txt ./polyquill-$version-win$bits/Polyquill.exe "
  wanted+="./polyquill-$version-win$bits/README.txt ./polyquill-$version-win$bits/polyquill-cli.exe "
  [ "$listing" = "$wanted" ] || { echo "$archive holds $listing" >&2; exit 1; }
  grep -q $'\r$' "$dir/unpacked/polyquill-$version-win$bits/README.txt" || { echo "$archive: README.txt without CR LF" >&2; exit 1; }
  for exe in Polyquill.exe polyquill-cli.exe; do
    if x86_64-w64-mingw32-objdump -h "$dir/unpacked/polyquill-$version-win$bits/$exe" | grep -q '\.debug_'; then
      echo "$archive: $exe is not stripped" >&2
      exit 1
    fi
    # The version information names the maker, the copyright and the file.
    for text in "Tarnwick" "Copyright (C) 2026 Tarnwick" "$exe" "$version"; do
      strings -e l "$dir/unpacked/polyquill-$version-win$bits/$exe" | grep -qxF "$text" ||
        { echo "$archive: $exe has no \"$text\" in its version information" >&2; exit 1; }
    done
  done
  echo "$archive: $(stat -c %s "$archive") bytes; Polyquill.exe $(stat -c %s "$dir/unpacked/polyquill-$version-win$bits/Polyquill.exe")," \
    "polyquill-cli.exe $(stat -c %s "$dir/unpacked/polyquill-$version-win$bits/polyquill-cli.exe") bytes"
done
programs() { echo "$1/unpacked/polyquill-$version-win${1#build-win}"; }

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

# Wine now and then fails to start a process when many start at once
# ("ShellExecuteEx failed: Internal error"): at most 8 at a time, and a test
# that did not pass gets one more run.
wine_jobs=$((jobs < 8 ? jobs : 8))
for dir in build-win32 build-win64; do
  ctest --test-dir "$dir" --output-on-failure -j "$wine_jobs" --repeat until-pass:2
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
top=$PWD

# Runs one command line with the Linux program and then with a Windows one,
# both in the folder $2 with the same plain names (a path would name the brush
# by its own folder rules), and compares exit status, the bytes written and
# (for the console program) the messages on standard error, whose lines end in
# CR LF on Windows. The second name is the T3D file; the status is left in
# run_status.
run_status=
compare_run() {
  local exe=$1 out=$2
  shift 2
  local t3d=$2 name linux_status=0 windows_status=0
  name=$(basename "$t3d")
  (
    cd "$out"
    rm -f "$t3d"
    "$top/build/app/polyquill" "$@" 2>"linux/$name.err" || echo $? >"linux/$name.status"
    [ -e "$t3d" ] && mv "$t3d" "linux/$name"
    wine "$top/$exe" "$@" 2>"windows/$name.err" || echo $? >"windows/$name.status"
    [ -e "$t3d" ] && mv "$t3d" "windows/$name"
    true
  )
  [ -e "$out/linux/$name.status" ] && linux_status=$(cat "$out/linux/$name.status")
  [ -e "$out/windows/$name.status" ] && windows_status=$(cat "$out/windows/$name.status")
  if [ "$linux_status" != "$windows_status" ]; then
    echo "$exe: $* exits with $windows_status, on Linux with $linux_status" >&2
    return 1
  fi
  if [ -e "$out/linux/$name" ] || [ -e "$out/windows/$name" ]; then
    if ! cmp "$out/linux/$name" "$out/windows/$name"; then
      echo "$exe: $* writes other bytes than on Linux" >&2
      return 1
    fi
  fi
  if [[ $exe == *polyquill-cli.exe ]] && ! diff <(tr -d '\r' <"$out/windows/$name.err") "$out/linux/$name.err" >&2; then
    echo "$exe: $* gives other messages than on Linux" >&2
    return 1
  fi
  run_status=$linux_status
}

# FBX scenes for both programs: binary 6.1 and 7.x (deflated arrays, 64-bit
# offsets), ASCII 6.1 and 7.x, pivots, geometric transforms, an embedded
# image, rotations in single precision, and files refused (no mesh, FBX 5).
fbx_scenes=(maya_cube_6100_binary.fbx maya_textured_cube_6100_ascii.fbx blender_279_uv_sets_7400_binary.fbx
  zbrush_d20_7500_binary.fbx max_geometry_transform_types_7700_binary.fbx maya_instanced_pivots_7700_ascii.fbx
  casegen_rotation_space_7500_ascii.fbx revit_empty_7700_binary.fbx maya_planar_ngon_7500_ascii.fbx
  maya_nurbs_surface_plane_7500_ascii.fbx max7_skin_5000_binary.fbx)

# The command-line mode of both programs from the archive: same exit status
# and same bytes as the Linux program; the console program also the same
# messages.
compare_command_line() {
  local dir=$1 exe cli
  cli=$(programs "$dir")/polyquill-cli.exe
  for exe in "$(programs "$dir")/Polyquill.exe" "$cli"; do
    local out fixtures=0 written=0 ase
    out=$dir/cmdline/$(basename "$exe" .exe)
    rm -rf "$out"
    mkdir -p "$out/linux" "$out/windows"
    cp tests/data/ase/*.[aA][sS][eE] tests/data/obj/*.obj tests/data/obj/*.mtl examples/room.ase "$out/"
    cp tests/data/gltf/*.glb tests/data/gltf/*.gltf tests/data/gltf/*.bin tests/data/3ds/*.3ds "$out/"
    for fbx in "${fbx_scenes[@]}"; do cp "tests/data/fbx/$fbx" "$out/"; done
    # A name outside any single code page.
    cp examples/room.ase "$out/salle-à-комната.ase"
    cp tests/data/obj/crate.obj "$out/caisse-à-ящик.obj"
    for ase in "$out"/*.[aA][sS][eE] "$out"/*.obj "$out"/*.glb "$out"/*.gltf "$out"/*.3ds "$out"/*.fbx; do
      ase=$(basename "$ase")
      compare_run "$exe" "$out" "$ase" "$ase.t3d" || return 1
      [ "$run_status" = 0 ] && written=$((written + 1))
      fixtures=$((fixtures + 1))
    done
    # Both programs failing alike on every scene would prove nothing.
    [ "$written" -ge 4 ] || { echo "$exe: only $written of $fixtures scenes converted" >&2; return 1; }
    # A custom flag word, with the Windows flag mark too; a scene that is not
    # there; a folder that is not there.
    compare_run "$exe" "$out" room.ase flags.t3d -327 || return 1
    mv "$out/windows/flags.t3d" "$out/windows/flags-dash.t3d"
    (cd "$out" && wine "$top/$exe" room.ase flags.t3d /327)
    cmp "$out/linux/flags.t3d" "$out/flags.t3d"
    cmp "$out/linux/flags.t3d" "$out/windows/flags-dash.t3d"
    compare_run "$exe" "$out" "нет-à.ase" "нет-à.t3d" || return 1
    [ "$run_status" = 3 ] || { echo "$exe: a missing scene gives $run_status" >&2; return 1; }
    compare_run "$exe" "$out" room.ase nowhere/x.t3d || return 1
    [ "$run_status" = 4 ] || { echo "$exe: a missing folder gives $run_status" >&2; return 1; }
    echo "$exe: the bytes and statuses of Linux for $fixtures scenes ($written converted)"
  done
  local status=0
  wine "$(programs "$dir")/Polyquill.exe" /help 2>/dev/null || status=$?
  [ "$status" = 2 ] || { echo "$dir: Polyquill.exe /help exits with $status, not 2" >&2; return 1; }
  # --help: what the Linux program says, line for line (the flag mark differs).
  local linux_status=0 windows_status=0
  build/app/polyquill --help >"$dir/cmdline/help.linux" 2>&1 || linux_status=$?
  wine "$cli" --help >"$dir/cmdline/help.windows" 2>&1 || windows_status=$?
  [ "$linux_status" = "$windows_status" ] || { echo "$cli: --help exits with $windows_status, on Linux with $linux_status" >&2; return 1; }
  [ -s "$dir/cmdline/help.windows" ] || { echo "$cli: --help says nothing" >&2; return 1; }
  [ "$(tr -d '\r' <"$dir/cmdline/help.windows" | wc -l)" = "$(wc -l <"$dir/cmdline/help.linux")" ] ||
    { echo "$cli: --help says other lines than on Linux" >&2; return 1; }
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
  wine "$dir/tests/win32/polyquill_driver.exe" interactive "$(winpath "$PWD/$(programs "$dir")/Polyquill.exe")" \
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
  # FBX, binary and ASCII, through the window with the settings just saved.
  local scene polygons
  for scene in maya_cube_6100_binary.fbx:12 maya_planar_ngon_7500_ascii.fbx:8; do
    polygons=${scene#*:} scene=${scene%%:*}
    build/app/polyquill "tests/data/fbx/$scene" "$out/$scene.expected.t3d" -327
    wine "$dir/tests/win32/polyquill_driver.exe" convert "$(winpath "$PWD/$(programs "$dir")/Polyquill.exe")" \
      "$(winpath "$PWD/tests/data/fbx/$scene")" "$(winpath "$PWD/$out/$scene.t3d")" \
      "$(winpath "$PWD/$out/$scene.expected.t3d")" "$polygons" 2>>"$out/driver.log" | tee -a "$out/driver.txt" |
      grep -v '^ok' || true
    if grep -q '^FAIL' "$out/driver.txt"; then
      echo "$dir: the window converts $scene otherwise" >&2
      return 1
    fi
  done
  wine "$dir/tests/win32/polyquill_driver.exe" uninstall "$(winpath "$PWD/$(programs "$dir")/Polyquill.exe")" \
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

# polyquill-cli /UNINSTALL removes the application key from both hives, keeps
# each maker key and says what the Linux program says.
uninstall_both_hives() {
  local dir=$1 view=$2 cli hive
  cli=$(programs "$dir")/polyquill-cli.exe
  for hive in HKLM HKCU; do
    wine reg add "$hive\\Software\\Tarnwick\\Polyquill" /v PolyFlags /t REG_DWORD /d 7 /f "/reg:$view" >/dev/null
  done
  local config status=0
  config=$(mktemp -d)
  # Without a display the Linux program says it on standard output.
  XDG_CONFIG_HOME=$config env -u DISPLAY -u WAYLAND_DISPLAY build/app/polyquill -UNINSTALL >"$dir/cmdline/uninstall.linux"
  rm -rf "$config"
  wine "$cli" /UNINSTALL >"$dir/cmdline/uninstall.windows" || status=$?
  [ "$status" = 0 ] || { echo "$cli: /UNINSTALL exits with $status" >&2; return 1; }
  diff <(tr -d '\r' <"$dir/cmdline/uninstall.windows") "$dir/cmdline/uninstall.linux" >&2 ||
    { echo "$cli: /UNINSTALL says other things than on Linux" >&2; return 1; }
  for hive in HKLM HKCU; do
    if wine reg query "$hive\\Software\\Tarnwick\\Polyquill" "/reg:$view" >/dev/null 2>&1; then
      echo "$cli: /UNINSTALL left $hive\\Software\\Tarnwick\\Polyquill" >&2
      return 1
    fi
    wine reg query "$hive\\Software\\Tarnwick" "/reg:$view" >/dev/null 2>&1 ||
      { echo "$cli: /UNINSTALL removed the maker key from $hive" >&2; return 1; }
    wine reg delete "$hive\\Software\\Tarnwick" /f "/reg:$view" >/dev/null
  done
  echo "$cli: /UNINSTALL removed the settings from HKLM and HKCU"
}

compare_command_line build-win32
compare_command_line build-win64
uninstall_both_hives build-win32 32
uninstall_both_hives build-win64 64
drive_windows build-win32 32
drive_windows build-win64 64
echo "Windows stage took $((SECONDS - start)) s"
