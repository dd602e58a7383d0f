#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build, the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# further stages in scripts/stages (in name order).
set -euo pipefail
cd "$(dirname "$0")"
groups=$(cd scripts/packages && ls *.txt | sed 's/\.txt$//' | tr '\n' ' ')
# shellcheck disable=SC2086
scripts/install-deps.sh $groups

jobs=$(nproc)
for stage in scripts/stages/*.sh; do
  echo "=== ${stage#scripts/stages/}"
  bash "$stage" "$jobs"
done
echo "All test stages passed."
