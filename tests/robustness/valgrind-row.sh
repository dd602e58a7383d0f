#!/bin/sh
# One end-to-end row of the command-line program under valgrind:
#   valgrind-row.sh POLYQUILL DATA ROW
# Fails on any valgrind report (status 99) or an exit status other than the row's.
# valgrind.supp holds the one known report from a library, not from this program.
set -eu
polyquill=$1 data=$2 row=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir -p config/polyquill
cp "$data/ase/ThreeCubesGreen.ASE" scene.ase
cp "$data/ase/RotatingCube.ASE" unwritable.ase
printf '*3dsmax_asciiexport\n' >bad.ase
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Polyquill]\n"TxOpt"=dword:00000003\n' \
  >config/polyquill/registry.reg

case $row in
  convert) expected=0; set -- scene.ase out.t3d ;;
  custom-flags) expected=0; set -- scene.ase out.t3d -64 ;;
  refused) expected=3; set -- bad.ase out.t3d ;;
  unwritable-path) expected=4; set -- scene.ase no/such/folder/out.t3d ;;
  writer-failure) expected=4; set -- unwritable.ase out.t3d ;;
  uninstall) expected=0; set -- -UNINSTALL ;;
  usage) expected=2; set -- -help ;;
  preview-svg) expected=0; set -- scene.ase out.t3d --preview out.svg ;;
  preview-png) expected=0; set -- scene.ase out.t3d --preview out.png ;;
  *) echo "no row $row" >&2; exit 2 ;;
esac

status=0
XDG_CONFIG_HOME=$dir/config valgrind -q --error-exitcode=99 --leak-check=full --log-file=valgrind.log \
  --suppressions="$here/valgrind.supp" \
  "$polyquill" "$@" >/dev/null 2>&1 </dev/null || status=$?
if [ -s valgrind.log ] || [ "$status" -ne "$expected" ]; then
  cat valgrind.log >&2
  echo "row $row: status $status, expected $expected" >&2
  exit 1
fi
case $row in
  convert|custom-flags) tail -c 11 out.t3d | grep -q 'End Brush' ;;
  preview-svg) tail -c 7 out.svg | grep -q '</svg>' ;;
  preview-png) [ -s out.png ] ;;
  uninstall) ! grep -q Polyquill config/polyquill/registry.reg ;;
esac
