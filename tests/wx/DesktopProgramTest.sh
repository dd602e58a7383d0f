#!/usr/bin/env bash
# The installed shape of the program on a display: with no parameters it
# loads its windows module and shows the main dialog; the uninstall message
# is a message box; a program copied without its module says so in one line.
# Usage: DesktopProgramTest.sh path/to/polyquill   (DISPLAY set)
set -uo pipefail
program=$1
if [[ -z ${POLYQUILL_XVFB:-} ]]; then
  echo "skipped: runs on the virtual display of scripts/stages/50-wx-xvfb.sh"
  exit 77
fi
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
passes=0
failures=0
check() { # description, condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passes=$((passes + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Polls for a visible window of that exact title, then gives it the key.
press_in() { # title, key
  local deadline=$((SECONDS + 30))
  until xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    ((SECONDS > deadline)) && return 1
    sleep 0.1
  done
  xdotool search --onlyvisible --name "^$1\$" windowfocus --sync %1 key --clearmodifiers "$2"
}

# Waits for the program to end; its status in $status, 124 past the deadline.
finish() {
  local deadline=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS > deadline)); then status=124; return; fi
    sleep 0.1
  done
  wait "$pid"
  status=$?
  pid=
}

"$program" >"$work/out" 2>"$work/err" &
pid=$!
check "the main dialog shows and takes Escape" press_in "Polyquill Convertor" Escape
finish
check "closing the main dialog ends the program with 0" test "$status" -eq 0
check "nothing on standard error" test ! -s "$work/err"

"$program" -UNINSTALL >"$work/out" 2>"$work/err" &
pid=$!
check "the uninstall message is a message box" press_in "Polyquill Uninstalled" Return
finish
check "uninstall: status 0" test "$status" -eq 0
check "uninstall: nothing on standard output" test ! -s "$work/out"

mkdir "$work/alone"
cp "$program" "$work/alone/"
"$work/alone/$(basename "$program")" >"$work/out" 2>"$work/err"
status=$?
check "without its module: status 2" test "$status" -eq 2
check "without its module: one line naming it" \
  bash -c '[[ $(wc -l <"$1") -eq 1 ]] && grep -q "windows module" "$1"' _ "$work/err"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
