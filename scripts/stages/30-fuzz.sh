# Every libFuzzer target for a fixed number of runs from seed 1; fails on any
# crash, leak or hang.
set -euo pipefail
start=$SECONDS
JOBS=$1 fuzz/run
echo "Fuzz stage took $((SECONDS - start)) s"
