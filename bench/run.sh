#!/usr/bin/env bash
# One command for the benchmark: builds tessor (release) if needed and runs bench.py.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/tessor ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build -j"$(nproc)" >/dev/null
fi
command -v /usr/bin/time >/dev/null || { [ "$(id -u)" = 0 ] && apt-get install -y -qq time >/dev/null; }
exec python3 bench/bench.py "$@"
