#!/usr/bin/env bash
# Interop checks against the JDK's javap and the Jasmin assembler, over every
# class file of the system's Java packages (/usr/share/java):
#   1. corpus.py     extracts the distinct class files and sorts them by pool tags
#   2. diffcheck.py  default listing against javap -c -p -l
#   3. roundtrip.py  assembler listing -> jasmin -> javap, against the original
# Environment: TESSOR (binary to test), TESSOR_CORPUS (corpus directory),
# INTEROP_JOBS (parallel workers, default: all cores).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
start=$(date +%s)

if ! command -v python3 >/dev/null 2>&1; then
  echo "interop: SKIPPED, python3 not found"; exit 0
fi
if ! command -v javap >/dev/null 2>&1; then
  echo "interop: SKIPPED, javap not found (install a JDK, e.g. openjdk-17-jdk-headless)"; exit 0
fi
if ! command -v jasmin >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  echo "interop: installing jasmin-sable"
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq jasmin-sable) \
    >/dev/null 2>&1 || echo "interop: could not install jasmin-sable"
fi

# The binary: $TESSOR, else build/tessor, else a build of our own.
if [ -z "${TESSOR:-}" ]; then
  if [ -x "$repo/build/tessor" ]; then
    TESSOR="$repo/build/tessor"
  else
    bdir="${TMPDIR:-/tmp}/tessor-interop-build"
    echo "interop: building tessor in $bdir"
    cmake -S "$repo" -B "$bdir" -DTESSOR_TESTS=OFF >/dev/null &&
      cmake --build "$bdir" -j >/dev/null || { echo "interop: build failed"; exit 1; }
    TESSOR="$bdir/tessor"
  fi
fi
export TESSOR
echo "interop: testing $TESSOR"

jobs="${INTEROP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
corpus_dir="${TESSOR_CORPUS:-${TMPDIR:-/tmp}/tessor-corpus}"
python3 "$here/corpus.py" --dir "$corpus_dir" build || { echo "interop: corpus step failed"; exit 1; }
python3 "$here/corpus.py" --dir "$corpus_dir" stats
if [ "$(python3 "$here/corpus.py" --dir "$corpus_dir" list readable | wc -l)" = 0 ]; then
  echo "interop: SKIPPED, no class files found in /usr/share/java"; exit 0
fi

status=0
python3 "$here/diffcheck.py" --corpus "$corpus_dir" --jobs "$jobs"
rc=$?
case $rc in 0) ;; 77) echo "interop: differential check skipped" ;; *) status=1 ;; esac

if command -v jasmin >/dev/null 2>&1; then
  python3 "$here/roundtrip.py" --corpus "$corpus_dir" --jobs "$jobs"
  rc=$?
  case $rc in 0) ;; 77) echo "interop: round trip skipped" ;; *) status=1 ;; esac
else
  echo "interop: round trip SKIPPED, jasmin not found (apt-get install jasmin-sable)"
fi

echo "interop: $([ $status = 0 ] && echo PASSED || echo FAILED) in $(( $(date +%s) - start )) s"
exit $status
