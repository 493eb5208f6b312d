#!/usr/bin/env bash
# Builds tessor once with libdeflate switched off and runs the archive, directory and
# runtime-image tests, which then expect deflated entries and zip-compressed resources to be
# refused with "Can't inflate ... (built without libdeflate)" while stored entries, resources
# shared by string sharing alone, and directories are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-nodeflate -DCMAKE_BUILD_TYPE=Release -DTESSOR_TESTS=ON -DTESSOR_LIBDEFLATE=OFF | grep "libdeflate"
cmake --build build-nodeflate -j"$jobs"
ctest --test-dir build-nodeflate --output-on-failure -j"$jobs" -R '^(Archives|Directories|RuntimeImage|NestedArchives|NameLists|InflateStream)\.'
