#!/usr/bin/env bash
# Hostile-input resource check: builds tessor (Release) in build-hostile, generates crafted
# files at run time and measures peak memory, time and output for each; fails on any breach.
#   tests/hostile/check.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-hostile -DCMAKE_BUILD_TYPE=Release -DTESSOR_SANITIZE=OFF -DTESSOR_TESTS=OFF >/dev/null
cmake --build build-hostile -j"$jobs" --target tessor >/dev/null
if [ ! -x /usr/bin/time ] && [ "$(id -u)" = 0 ]; then
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time) >/dev/null 2>&1 || true
fi
if [ ! -x /usr/bin/time ]; then
  echo "hostile: /usr/bin/time is needed to measure peak memory" >&2
  exit 1
fi
exec python3 tests/hostile/hostile.py build-hostile/tessor "${1:-build-hostile/work}"
