# The Debian package: built from a Release tree installed under /usr, its
# contents list checked, lintian without errors, and the program unpacked from
# it converting as the test build does. (The Windows archives are built and
# run under Wine in 40-windows.sh.)
set -euo pipefail
jobs=$1

version=$(sed -n 's/^project(Polyquill VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb=build-deb/polyquill_${version}_$arch.deb

# Warnings are errors in the test builds; GCC 12 at -O3 also sees false
# "maybe uninitialized" ones in std::optional, which must not stop a release.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPOLYQUILL_TESTS=OFF -DPOLYQUILL_WERROR=OFF >/dev/null
cmake --build build-deb -j "$jobs"
rm -f build-deb/*.deb
cmake --build build-deb -j "$jobs" --target package >/dev/null
[ -f "$deb" ] || { echo "no $deb; built: $(ls build-deb/*.deb 2>/dev/null)" >&2; exit 1; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected="./usr/bin/polyquill
./usr/lib/$multiarch/polyquill/polyquill-assimp.so
./usr/lib/$multiarch/polyquill/polyquill-cairo.so
./usr/lib/$multiarch/polyquill/polyquill-wx.so
./usr/share/applications/polyquill.desktop
./usr/share/doc/polyquill/changelog.gz
./usr/share/doc/polyquill/copyright
./usr/share/icons/hicolor/16x16/apps/polyquill.png
./usr/share/icons/hicolor/256x256/apps/polyquill.png
./usr/share/icons/hicolor/32x32/apps/polyquill.png
./usr/share/icons/hicolor/48x48/apps/polyquill.png
./usr/share/man/man1/polyquill.1.gz"
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
if [ "$actual" != "$expected" ]; then
  echo "$deb holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libwxgtk3.2 libassimp5 libcairo2 libstdc++6 libc6; do
  [[ $depends == *"$library"* ]] || { echo "$deb: Depends lacks $library: $depends" >&2; exit 1; }
done

# lintian warns when run as root; only errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian finds errors in $deb" >&2; exit 1; }

# The unpacked program converts every test scene as the test build does
# (status and bytes), and finds its module.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target polyquill >/dev/null
converted=0
for ase in tests/data/ase/*.[aA][sS][eE] examples/room.ase; do
  name=$(basename "$ase")
  packaged=0 built=0
  "$work/root/usr/bin/polyquill" "$ase" "$work/$name.deb.t3d" 2>/dev/null || packaged=$?
  build/app/polyquill "$ase" "$work/$name.t3d" 2>/dev/null || built=$?
  [ "$packaged" = "$built" ] || { echo "$name: the packaged program exits with $packaged, the test build with $built" >&2; exit 1; }
  if [ -e "$work/$name.t3d" ] || [ -e "$work/$name.deb.t3d" ]; then
    cmp "$work/$name.t3d" "$work/$name.deb.t3d"
  fi
  [ "$built" = 0 ] && converted=$((converted + 1))
done
[ "$converted" -ge 4 ] || { echo "only $converted scenes converted" >&2; exit 1; }
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/polyquill" >"$work/nodisplay.txt" 2>&1 || status=$?
if [ "$status" != 2 ] || grep -q 'cannot load' "$work/nodisplay.txt"; then
  echo "the packaged program without a display: status $status, $(cat "$work/nodisplay.txt")" >&2
  exit 1
fi
echo "$deb: $(stat -c %s "$deb") bytes, $(echo "$actual" | wc -l) files, lintian without errors; Depends: $depends"
