#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays the committed corpus, then fuzzes the class-file
# target for about two minutes, the whole-archive target for one and the runtime-image target
# for 45 seconds, on the cores the machine has. Any crash, leak, undefined behaviour, timeout or
# out-of-memory fails the run; the reproducer path and the report are left in the log.
# New inputs found here go to build-fuzz/ only and are not committed.
#
#   fuzz/ci.sh                 build, replay, fuzz 110 s
#   FUZZ_SECONDS=600 fuzz/ci.sh   fuzz longer
#   FUZZ_ARCHIVE_SECONDS=600 fuzz/ci.sh   fuzz the archive target longer
#   FUZZ_OUTDIR_SECONDS=600 fuzz/ci.sh    fuzz the archive target's -d mode longer (default 30 s)
#   FUZZ_IMAGE_SECONDS=600 fuzz/ci.sh     fuzz the runtime-image target longer (default 45 s)
#   FUZZ_JAVAP_SECONDS=600 fuzz/ci.sh     fuzz tessor-javap's printer longer (default 45 s)
#   FUZZ_WORKERS=4 fuzz/ci.sh     use 4 worker processes
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seconds=${FUZZ_SECONDS:-110}
archive_seconds=${FUZZ_ARCHIVE_SECONDS:-60}
outdir_seconds=${FUZZ_OUTDIR_SECONDS:-30}
image_seconds=${FUZZ_IMAGE_SECONDS:-45}
javap_seconds=${FUZZ_JAVAP_SECONDS:-45}
cores=$(nproc 2>/dev/null || echo 2)
workers=${FUZZ_WORKERS:-$(( cores > 2 ? cores - 1 : 1 ))}
[ "$workers" -gt 12 ] && workers=12

cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found" >&2
  exit 1
fi

echo "fuzz: building with $cxx"
CXX=$cxx cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$cores"
target="$build/fuzz_tessor"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# 1. Replay: every committed input, one by one, must run clean (archives through both targets).
mapfile -t committed < <(find fuzz/corpus -type f -not -path 'fuzz/corpus/archives/*' -not -path 'fuzz/corpus/images/*' | sort)
mapfile -t archives < <(find fuzz/corpus/archives -type f | sort)
mapfile -t images < <(find fuzz/corpus/images -type f | sort)
echo "fuzz: replaying ${#archives[@]} committed archives"
if ! "$build/fuzz_archive" -timeout=10 -rss_limit_mb=2048 "${archives[@]}" >"$build/replay-archives.log" 2>&1; then
  cat "$build/replay-archives.log"
  echo "fuzz: FAILED while replaying the committed archives (report above, log $build/replay-archives.log)" >&2
  exit 1
fi
echo "fuzz: replaying ${#archives[@]} committed archives with -d"
mkdir -p "$build/tmp"
if ! TMPDIR="$build/tmp" TESSOR_FUZZ_OUTDIR=1 "$build/fuzz_archive" -timeout=10 -rss_limit_mb=2048 "${archives[@]}" >"$build/replay-outdir.log" 2>&1; then
  cat "$build/replay-outdir.log"
  echo "fuzz: FAILED while replaying the committed archives with -d (log $build/replay-outdir.log)" >&2
  exit 1
fi
echo "fuzz: replaying ${#images[@]} committed images"
if ! "$build/fuzz_image" -timeout=10 -rss_limit_mb=2048 "${images[@]}" >"$build/replay-images.log" 2>&1; then
  cat "$build/replay-images.log"
  echo "fuzz: FAILED while replaying the committed images (report above, log $build/replay-images.log)" >&2
  exit 1
fi
echo "fuzz: replaying ${#committed[@]} committed inputs through tessor-javap's printer"
if ! "$build/fuzz_javap" -timeout=10 -rss_limit_mb=2048 "${committed[@]}" >"$build/replay-javap.log" 2>&1; then
  cat "$build/replay-javap.log"
  echo "fuzz: FAILED while replaying the committed corpus through tessor-javap's printer (log $build/replay-javap.log)" >&2
  exit 1
fi
echo "fuzz: replaying ${#committed[@]} committed inputs"
if ! "$target" -timeout=10 -rss_limit_mb=2048 "${committed[@]}" >"$build/replay.log" 2>&1; then
  cat "$build/replay.log"
  echo "fuzz: FAILED while replaying the committed corpus (report above, log $build/replay.log)" >&2
  exit 1
fi

# 2. A working corpus: the committed one, freshly made builder seeds, and the test fixtures.
work="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$artifacts"
mkdir -p "$work" "$artifacts" "$build/seeds"
"$build/make_seeds" "$build/seeds"
cp -f "${committed[@]}" "$work/" 2>/dev/null || true
cp -f "$build/seeds"/* "$work/"
if compgen -G "tests/fixtures/classes/*.class" >/dev/null; then
  cp -f tests/fixtures/classes/*.class "$work/"
fi

# 3. Fuzz: fuzz_one TARGET CORPUS SECONDS MAX_LEN LOG [DICT]; any fault ends the run.
fuzz_one() {
  local target=$1 work=$2 secs=$3 max_len=$4 log=$5 dict=${6:-}
  echo "fuzz: fuzzing $(basename "$target") for ${secs}s with $workers workers (log $log)"
  local status=0
  "$target" -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    ${dict:+-dict="$dict"} -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work" >"$log" 2>&1 || status=$?
  local found
  found=$(find "$artifacts" -type f | sort)
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    # The report of the failing input: everything from the first sanitizer or libFuzzer error.
    grep -n -A60 -m1 -E "ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|ALARM: working on the last Unit" \
      "$log" || tail -n 80 "$log"
    echo "fuzz: FAILED (exit $status); reproducers:" >&2
    for f in $found; do echo "  $f" >&2; done
    echo "fuzz: rerun one with: $target $artifacts/<file>" >&2
    exit 1
  fi
  grep -E "^#[0-9]+: cov|stat::|INFO: exiting|DONE" "$log" | tail -n 6 || true
  echo "fuzz: corpus now $(find "$work" -type f | wc -l) files; no faults"
}

fuzz_one "$target" "$work" "$seconds" 8192 "$build/fuzz.log" fuzz/tessor.dict

# tessor-javap's printer, over the same classes.
javap_work="$build/corpus-javap"
mkdir -p "$javap_work"
cp -f "$work"/* "$javap_work/"
fuzz_one "$build/fuzz_javap" "$javap_work" "$javap_seconds" 8192 "$build/fuzz-javap.log" fuzz/tessor.dict

# The archive target: the committed archives, and more made by the zip writer.
archive_work="$build/corpus-archives"
mkdir -p "$archive_work"
cp -f "${archives[@]}" "$archive_work/"
"$build/make_archive_seeds" "$archive_work"
fuzz_one "$build/fuzz_archive" "$archive_work" "$archive_seconds" 16384 "$build/fuzz-archives.log"

# The archive target writing its listings with -d into a sandbox that it checks after every
# input: nothing may appear outside the output directory.
# Its sandbox in a folder of its own: names that other programs leave in /tmp are no escapes.
mkdir -p "$build/tmp"
TMPDIR="$build/tmp" TESSOR_FUZZ_OUTDIR=1 fuzz_one "$build/fuzz_archive" "$archive_work" "$outdir_seconds" 16384 "$build/fuzz-outdir.log" \
  fuzz/archive_names.dict

# The runtime-image target: the committed images, and more made by the image writer.
image_work="$build/corpus-images"
mkdir -p "$image_work"
cp -f "${images[@]}" "$image_work/"
"$build/make_image_seeds" "$image_work"
fuzz_one "$build/fuzz_image" "$image_work" "$image_seconds" 16384 "$build/fuzz-images.log" fuzz/image.dict
