#!/usr/bin/env bash
# polyquill where no display can be opened: the interactive mode says so in
# one line on standard error and exits with 2; the uninstall message goes to
# standard output. Usage: NoDisplayTest.sh path/to/polyquill
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() { # description, condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; passes=$((passes + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

run() { # env settings..., then -- and the arguments
  local settings=()
  while [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" "${settings[@]}" \
    "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

for display in unset DISPLAY=:4242 WAYLAND_DISPLAY=nowhere-4242; do
  if [[ $display == unset ]]; then run -- ; else run "$display" --; fi
  check "$display: status 2" test "$status" -eq 2
  check "$display: nothing on standard output" test ! -s "$work/out"
  check "$display: one line on standard error" test "$(wc -l <"$work/err")" -eq 1
  check "$display: the line names the display" grep -q "display" "$work/err"
done

run -- -UNINSTALL
check "uninstall: status 0" test "$status" -eq 0
printf '%s\n' "All registry entries for this application have " "been removed. Running this application" \
  "again will restore them." >"$work/expected"
check "uninstall: the message on standard output" cmp -s "$work/out" "$work/expected"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
