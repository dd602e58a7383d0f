# The wx windows under test on a virtual X display of their own: Xvfb picks a
# free display number and reports it once it accepts clients; it is stopped
# whatever happens.
set -euo pipefail
jobs=$1
start=$SECONDS

cmake -S . -B build -G Ninja -DPOLYQUILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

work=$(mktemp -d)
xvfb_pid=
stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop_xvfb EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 30))
until [[ -s "$work/display" ]]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null || ((SECONDS > deadline)); then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(head -n1 "$work/display")

# No accessibility bus or settings daemon on a bare X server.
DISPLAY=":$display" POLYQUILL_XVFB=1 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  ctest --test-dir build -L xvfb --output-on-failure
echo "wx windows under Xvfb :$display: $((SECONDS - start)) s (screenshots in build/screenshots/linux)"
